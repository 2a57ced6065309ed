#pragma once

#include "blindtest/BlindTestLog.h"
#include "blindtest/BlindTestSession.h"
#include "insertgroup/InsertGroup.h"

#include <memory>
#include <vector>

/** A blind test on the rows of an Insert group, kept beside the group rather than in a
    window: every Insert's window shows the one running test, and closing a window loses
    nothing. Each round shuffles the group's blind rows, keeping the playing row where it was
    (its Insert changes), so letters, order and the playing row's place tell nothing. The
    test's tracks are the members when it started, in member order, named as their rows.

    A member that leaves or joins, or rows moved by something else than the test (the host
    restoring a saved state), end a running test: its letters would no longer say which Insert
    they stand for. Complete rounds are kept as results, otherwise the test is dropped.
    Message thread only; the audio threads never see it. */
class GroupBlindTest
{
public:
    explicit GroupBlindTest (InsertGroup& groupToUse);

    enum class Phase
    {
        none,
        running,
        finished
    };

    /** Starts a test with the group's members, the rows blind and shuffled for its first round.
        Returns an empty text when it started, otherwise why not. */
    juce::String start (BlindTestKind kind, juce::Random& random, double hostSampleRate);

    /** Keeps the current round, which must be complete. */
    [[nodiscard]] bool completeRound();

    /** Shuffles the rows and begins the next round in them. */
    [[nodiscard]] bool beginRound (juce::Random& random);

    bool rate (int letter, int rating);
    bool markFavourite (int letter);
    bool identify (int letter, int track);

    /** Ends the test, keeping a complete current round; false when there is nothing to show. */
    [[nodiscard]] bool finish();

    /** Throws the test away. Rows still as its last round left them go back to how they were
        before it (blind or not, in the same order), the playing row staying the playing row. */
    void abandon();

    /** Ends a running test when the members are no longer those it started with, or the rows
        no longer those of its round. Returns why when it ended now; empty otherwise. Every
        step of the test looks first. */
    juce::String checkMembers();

    Phase phase() const { return testPhase; }
    bool isRunning() const { return testPhase == Phase::running; }
    const BlindTestSession* test() const { return session.get(); }
    const BlindTestLog::Setting& setting() const { return testSetting; }

    /** Why the last test ended by itself; empty when it did not. */
    const juce::String& endReason() const { return reason; }

    /** Counts every change to the test, so that each window showing it sees another's. */
    int changeCount() const { return changes; }

private:
    std::vector<int> memberOrder() const;
    std::vector<int> presentMembers() const;
    bool beginRoundInRows();
    /** Puts the rows back as they were before the test; unless asked to, not when they were
        moved since its last round. */
    void restoreRows (bool evenIfMoved = false);
    void discard();
    double secondsIntoRound() const;
    void noteMatching();

    InsertGroup& group;
    Phase testPhase = Phase::none;
    std::unique_ptr<BlindTestSession> session;
    BlindTestLog::Setting testSetting;
    /** The test's tracks: members in ascending order. */
    std::vector<int> testMembers;
    int membershipAtStart = 0;
    double roundStartMs = 0.0;
    juce::String reason;
    int changes = 0;

    /** The rows before the test, and as its latest round left them. */
    bool wasBlind = false;
    std::vector<int> orderBeforeTest;
    std::vector<int> orderOfRound;

    // Kept for the whole process beside its group, like the group itself: no leak detector.
    JUCE_DECLARE_NON_COPYABLE (GroupBlindTest)
};
