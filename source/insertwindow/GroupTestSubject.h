#pragma once

#include "insert/QuenlarInsertProcessor.h"
#include "insertgroup/GroupBlindTest.h"
#include "panels/BlindTestSubject.h"

/** The blind test panel's view of an Insert's group: the test the group keeps (see
    GroupBlindTest), whichever group the Insert is in now, and the group's own match. One per
    window; it remembers which of the test's changes it has made or shown, so that the window
    can tell a change made in another Insert's window. */
class GroupTestSubject : public BlindTestSubject
{
public:
    explicit GroupTestSubject (QuenlarInsertProcessor& insertToUse);

    GroupBlindTest& groupTest() const;

    /** True when the test changed since this window last made or took a change; takes it. */
    bool takeOutsideChange();

    const BlindTestSession* test() const override;
    bool isTestRunning() const override;
    juce::String startTest (BlindTestKind kind, juce::Random& random) override;
    [[nodiscard]] bool completeRound() override;
    [[nodiscard]] bool beginRound (juce::Random& random) override;
    bool rate (int letter, int rating) override;
    bool markFavourite (int letter) override;
    bool identify (int letter, int track) override;
    [[nodiscard]] bool finishTest() override;
    void abandonTest() override;
    BlindTestLog::Setting settingForLog() override;

    juce::String loudnessWarning() const override;
    void matchFirst (std::function<void()> then, std::function<void (const juce::String&)> gaveUp) override;
    void cancelMatchFirst() override {}
    bool isMatchingFirst() const override { return false; }

private:
    /** Runs a step of the test and notes its change as this window's own. A change of the
        members ends a running test before the step (which is then refused); that end is the
        window's to show, like any change it did not make. */
    template <typename Step>
    auto own (Step&& step)
    {
        auto& held = groupTest();
        const auto endedNow = held.checkMembers().isNotEmpty();
        const auto result = step (held);

        if (! endedNow)
        {
            seenChanges = held.changeCount();
            seenGroup = insert.groupNumber();
        }

        return result;
    }

    QuenlarInsertProcessor& insert;
    int seenChanges = 0;
    int seenGroup = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GroupTestSubject)
};
