#pragma once

#include "blindstate/BlindState.h"
#include "blindstate/MatchFirst.h"
#include "panels/BlindTestSubject.h"

#include <functional>

class QuenlarAudioProcessor;

/** The instrument's blind test: the loaded tracks in the window's rows, the test kept in the
    processor's BlindState so that it outlives the window, and the files read for the log. */
class TrackBlindTest : public BlindTestSubject
{
public:
    explicit TrackBlindTest (QuenlarAudioProcessor& processorToUse);

    /** Bound by the window: shuffles its rows as Shuffle does, keeping the selected letter,
        and gives the letters and slots of the occupied rows. */
    std::function<BlindState::TestRows (juce::Random&)> shuffleRows;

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
    void cancelMatchFirst() override;
    bool isMatchingFirst() const override;

private:
    BlindState& state() const;

    QuenlarAudioProcessor& processor;
    MatchFirst matching;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TrackBlindTest)
};
