#pragma once

#include "blindtest/BlindTestLog.h"
#include "blindtest/BlindTestSession.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

class QuenlarAudioProcessor;

/** The blind comparison as it must outlive the window: which slot each row shows (the row
    order), how many rows the last window showed, and a blind test with its rounds and the
    answers given so far. The processor owns it; a window only shows it and changes it through
    the operations below, so that closing and reopening the window changes nothing a listener
    could learn from. Message thread only. */
class BlindState : private juce::Timer
{
public:
    explicit BlindState (QuenlarAudioProcessor& processorToUse);
    ~BlindState() override;

    //==============================================================================
    // Rows
    /** Ten entries (row r shows slot rowOrder[r]) while shuffled; empty shows slot r in row r. */
    const std::vector<int>& getRowOrder() const { return rowOrder; }
    int slotForRow (int row) const;
    int rowForSlot (int slot) const;

    /** Shuffles the loaded tracks among their rows and keeps the selected letter (its track
        changes). A test's rounds shuffle through it; the window refuses Shuffle during one. */
    void reshuffleKeepingRow();
    void reshuffleKeepingRow (juce::Random& random);

    /** Selects the loaded track of the next (+1) or previous (-1) loaded row. */
    void selectAdjacentTrack (int step);

    /** Takes an order of ten entries that holds every slot once, or the empty order; refuses
        anything else, and any change while a test runs. */
    [[nodiscard]] bool setRowOrder (std::vector<int> order);

    /** Reset: no test, and every row shows its own slot again. */
    void clear();

    /** How many rows the last window showed, so that the next one shows them all; 0 before
        any window closed. */
    int getRowCount() const { return rowCount; }
    void rememberRowCount (int rows);

    //==============================================================================
    // The blind test
    enum class TestPhase
    {
        none,
        running,
        finished
    };

    /** The occupied rows after a shuffle, top to bottom: their letters and the slots they show. */
    struct TestRows
    {
        juce::StringArray letters;
        std::vector<int> slots;
    };

    enum class StartOutcome
    {
        started,
        tooFewTracks,
        /** A loaded track that no row shows could be heard under no letter. */
        trackWithoutRow,
        refused
    };

    /** Starts a test with the loaded tracks, its first round in the rows given (already
        shuffled). A test that begins matched plays every round matched. orderBefore is the
        row order from before that shuffle: the rows go back to it when the test is
        abandoned, or at once when it cannot start. */
    StartOutcome startTest (BlindTestKind kind, const TestRows& rows, std::vector<int> orderBefore);

    /** Keeps the current round, which must be complete. */
    [[nodiscard]] bool completeRound();

    /** Begins the next round in the rows given, re-applying the match when the test began
        matched and the match has gone. False when the rows are not the test's. */
    [[nodiscard]] bool beginRound (const TestRows& rows);

    /** The listener's answers for the current round, timed from its start. */
    bool rate (int letter, int rating);
    bool markFavourite (int letter);
    bool identify (int letter, int track);

    /** Ends the test, keeping a complete current round; false when there is nothing to show. */
    [[nodiscard]] bool finishTest();

    /** Throws the test away, running or finished. Rows still in the order its last round
        gave them go back to the order they had before the test: left as they are, with the
        names shown again, they would tell which letter held which track. */
    void abandonTest();

    TestPhase getTestPhase() const { return phase; }
    bool isTestRunning() const { return phase == TestPhase::running; }

    /** The test (null when none), its setting and the slots of its tracks in track order. */
    const BlindTestSession* getTest() const { return session.get(); }
    const BlindTestLog::Setting& getTestSetting() const { return setting; }
    const std::vector<int>& getTestSlots() const { return testSlots; }

    /** Notes in the current round when loudness matching has changed since it last looked.
        Runs on a timer while a test runs, and before every step of the test. */
    void checkMatching();

    /** Seconds since the current round began. */
    double secondsIntoRound() const;

    /** How often the running test looks at the matching; a change is timed within this. */
    static constexpr int matchingCheckIntervalMs = 20;

private:
    void timerCallback() override;
    std::vector<int> orderOf (const TestRows& rows) const;
    bool beginRoundWithOrder (std::vector<int> order);
    void discardTest();
    void restoreRowOrder (std::vector<int> order);

    QuenlarAudioProcessor& processor;
    std::vector<int> rowOrder;
    int rowCount = 0;

    TestPhase phase = TestPhase::none;
    std::unique_ptr<BlindTestSession> session;
    BlindTestLog::Setting setting;
    std::vector<int> testSlots;
    double roundStartMs = 0.0;

    /** The rows before the test, and as its latest round left them. */
    std::vector<int> rowOrderBeforeTest;
    std::vector<int> rowOrderOfRound;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlindState)
};
