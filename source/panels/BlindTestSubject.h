#pragma once

#include "blindtest/BlindTestLog.h"
#include "blindtest/BlindTestSession.h"

#include <functional>

/** What the blind test panel compares and where the test is kept: the instrument's loaded
    tracks, or an Insert group's rows. The panel only shows the test and passes the listener's
    steps on; the subject shuffles its rows for every round, keeps the test while windows
    come and go, and puts the rows back afterwards. Message thread only. */
class BlindTestSubject
{
public:
    virtual ~BlindTestSubject() = default;

    /** The test held, running or finished; null when none. */
    virtual const BlindTestSession* test() const = 0;
    virtual bool isTestRunning() const = 0;

    /** Starts a test of a kind with its first round shuffled by `random`. Returns an empty
        text when it started; otherwise why not, which may be empty too when there is nothing
        the listener needs to be told (check isTestRunning). */
    virtual juce::String startTest (BlindTestKind kind, juce::Random& random) = 0;

    /** Keeps the current round, which must be complete. */
    [[nodiscard]] virtual bool completeRound() = 0;

    /** Shuffles the rows with `random` and begins the next round in them; false when the
        rows no longer hold the test's tracks. */
    [[nodiscard]] virtual bool beginRound (juce::Random& random) = 0;

    /** The listener's answers for the current round. */
    virtual bool rate (int letter, int rating) = 0;
    virtual bool markFavourite (int letter) = 0;
    virtual bool identify (int letter, int track) = 0;

    /** Ends the test, keeping a complete current round; false when there is nothing to show. */
    [[nodiscard]] virtual bool finishTest() = 0;

    /** Throws the test away and puts the rows back as they were before it. */
    virtual void abandonTest() = 0;

    /** The test's setting for its log, each track described as it is now (reading a file can
        take a while, so it happens when the log is asked for, not when the test starts). */
    virtual BlindTestLog::Setting settingForLog() = 0;

    //==============================================================================
    // Loudness before a test starts

    /** The warning to give before a test starts unmatched, naming no track; empty when the
        tracks are close enough in loudness or matched. */
    virtual juce::String loudnessWarning() const = 0;

    /** Matches loudness, then calls `then`; calls `gaveUp` with the reason instead when no
        match can be made. Either may come later, from the message loop. */
    virtual void matchFirst (std::function<void()> then, std::function<void (const juce::String&)> gaveUp) = 0;
    virtual void cancelMatchFirst() = 0;
    virtual bool isMatchingFirst() const = 0;
};
