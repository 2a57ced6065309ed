/*
 * Exercises the processor's BlindState. The tests cover which row orders it takes, and how a test
 * starts, takes ratings and favourites, completes and begins rounds, and is refused when the rows
 * do not fit. They also cover how abandoning a test or resetting the session puts the row order
 * back. Every test uses a processor prepared at 48 kHz, mostly with three tracks loaded, and hands
 * the state rows built the way the window builds them.
 */
#include "blindstate/BlindState.h"
#include "engine/QuenlarAudioProcessor.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

namespace
{
/** Three tracks in slots 0 to 2, as loading leaves them. */
std::unique_ptr<QuenlarAudioProcessor> processorWithThreeTracks()
{
    // Slots 0 to 2 get tenth-of-a-second sines at 440, 550 and 660 Hz, each under its own file
    // name.
    auto processor = makePreparedProcessor (48000.0);

    for (int slot = 0; slot < 3; ++slot)
        fillSlot (*processor, slot, makeSine (1, 4800, 48000.0, 440.0 + 110.0 * slot), "track" + juce::String (slot) + ".wav");

    return processor;
}

/** The occupied rows of three rows, as the window hands them to a test. */
BlindState::TestRows rowsOf (const BlindState& state)
{
    BlindState::TestRows rows;

    for (int row = 0; row < 3; ++row)
    {
        // Letters A, B and C are paired with whichever slot each of the first three rows shows, so
        // after a reshuffle the same letters point at other slots.
        rows.letters.add (juce::String::charToString ((juce::juce_wchar) ('A' + row)));
        rows.slots.push_back (state.slotForRow (row));
    }

    return rows;
}
} // namespace

TEST (BlindState, TakesOnlyWholeRowOrders)
{
    auto processor = makePreparedProcessor (48000.0);
    auto& state = processor->getBlindState();
    // Ten entries, since the cases treat ten slots as a whole order.
    const std::vector<int> shuffled{2, 1, 0, 3, 4, 5, 6, 7, 8, 9};

    struct Case
    {
        const char* what;
        std::vector<int> order;
        bool taken;
    };

    const Case cases[] = {
        {"a permutation of the ten slots", shuffled, true},
        {"the empty order", {}, true},
        {"nine entries", {0, 1, 2, 3, 4, 5, 6, 7, 8}, false},
        {"eleven entries", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}, false},
        {"a slot twice", {0, 0, 2, 3, 4, 5, 6, 7, 8, 9}, false},
        {"a slot out of range", {10, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
        {"a negative slot", {-1, 1, 2, 3, 4, 5, 6, 7, 8, 9}, false},
    };

    for (const auto& c : cases)
    {
        // Each case starts from the shuffled order, so a refused order can be seen to leave it in
        // place.
        ASSERT_TRUE (state.setRowOrder (shuffled));
        EXPECT_EQ (state.setRowOrder (c.order), c.taken) << c.what;
        // An accepted order, the empty one included, is stored exactly as given.
        EXPECT_EQ (state.getRowOrder(), c.taken ? c.order : shuffled) << c.what;
    }
}

TEST (BlindState, HoldsATestWithoutAnyWindowUntilResetEndsIt)
{
    auto processor = processorWithThreeTracks();
    auto& state = processor->getBlindState();
    juce::Random random (99);
    // Seeded, so the shuffle is the same on every run.
    state.reshuffleKeepingRow (random);
    const auto order = state.getRowOrder();

    // The empty third argument is the row order that abandoning the test would put back.
    ASSERT_EQ (state.startTest (BlindTestKind::preference, rowsOf (state), {}), BlindState::StartOutcome::started);
    EXPECT_TRUE (state.isTestRunning());
    EXPECT_EQ (state.startTest (BlindTestKind::identification, rowsOf (state), {}), BlindState::StartOutcome::refused)
        << "one test at a time";
    // While a test runs, even the empty order is refused and the shuffled order stays.
    EXPECT_FALSE (state.setRowOrder ({})) << "a running test's rows stay";
    EXPECT_EQ (state.getRowOrder(), order);
    // The test's slots come in slot order, not in row order.
    EXPECT_EQ (state.getTestSlots(), (std::vector<int>{0, 1, 2}));

    EXPECT_TRUE (state.rate (0, 4));
    EXPECT_TRUE (state.rate (1, 2));
    EXPECT_TRUE (state.rate (2, 5));
    EXPECT_TRUE (state.markFavourite (2));
    // Letters are indexed from 0, so index 3 is past the three rows.
    EXPECT_FALSE (state.rate (3, 1)) << "no fourth letter";
    ASSERT_TRUE (state.completeRound());

    auto otherLetters = rowsOf (state);
    // Replacing C with D gives rows the test does not know, so a new round is refused.
    otherLetters.letters.set (2, "D");
    EXPECT_FALSE (state.beginRound (otherLetters)) << "rows that are not the test's";

    state.reshuffleKeepingRow (random);
    ASSERT_TRUE (state.beginRound (rowsOf (state)));
    // Only the completed first round is counted; the round just begun is the current one.
    EXPECT_EQ (state.getTest()->getRounds().size(), 1u);
    EXPECT_TRUE (state.getTest()->hasCurrentRound());

    // Resetting the session ends the test and clears the row order as well.
    processor->resetSession();
    EXPECT_EQ (state.getTestPhase(), BlindState::TestPhase::none);
    EXPECT_EQ (state.getTest(), nullptr);
    EXPECT_TRUE (state.getRowOrder().empty());
}

TEST (BlindState, RefusesATestInWhichATrackHasNoRow)
{
    auto processor = processorWithThreeTracks();
    auto& state = processor->getBlindState();
    auto rows = rowsOf (state);
    // Dropping the third row leaves track 2 with no letter.
    rows.letters.remove (2);
    rows.slots.pop_back();

    EXPECT_EQ (state.startTest (BlindTestKind::preference, rows, {}), BlindState::StartOutcome::trackWithoutRow);
    EXPECT_EQ (state.getTest(), nullptr);
    EXPECT_FALSE (state.isTestRunning());

    processor->removeTrack (1);
    processor->removeTrack (2);
    // Removing two of the three tracks leaves one, which is too few for a test.
    EXPECT_EQ (state.startTest (BlindTestKind::preference, rowsOf (state), {}), BlindState::StartOutcome::tooFewTracks);
}

TEST (BlindState, AThrownAwayTestPutsTheRowsBackAsTheyWereBeforeIt)
{
    const std::vector<int> before{1, 0, 2, 3, 4, 5, 6, 7, 8, 9};

    enum class Ending
    {
        abandonedRunning,
        abandonedAfterFinishing,
        reshuffledAfterFinishing,
        couldNotStart
    };

    struct Case
    {
        const char* what;
        Ending ending;
        bool restored;
    };

    const Case cases[] = {
        {"abandoned while running", Ending::abandonedRunning, true},
        {"closed after its results", Ending::abandonedAfterFinishing, true},
        {"rows shuffled by the listener after it ended", Ending::reshuffledAfterFinishing, false},
        {"a test that could not start", Ending::couldNotStart, true},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto processor = processorWithThreeTracks();
        auto& state = processor->getBlindState();
        ASSERT_TRUE (state.setRowOrder (before));

        // As the panel starts a test: the first round shuffles the rows.
        juce::Random random (7);
        state.reshuffleKeepingRow (random);
        // The reshuffle must change the order, or restoring it could not be told apart from
        // keeping it.
        ASSERT_NE (state.getRowOrder(), before);
        auto rows = rowsOf (state);

        if (c.ending == Ending::couldNotStart)
        {
            rows.letters.remove (2);
            rows.slots.pop_back();
            // Even a refused start puts back the order handed to it.
            EXPECT_EQ (state.startTest (BlindTestKind::preference, rows, before), BlindState::StartOutcome::trackWithoutRow);
            EXPECT_EQ (state.getRowOrder(), before);
            continue;
        }

        ASSERT_EQ (state.startTest (BlindTestKind::preference, rows, before), BlindState::StartOutcome::started);

        // A second round shuffles again; the rows go back past every round.
        for (int letter = 0; letter < 3; ++letter)
            ASSERT_TRUE (state.rate (letter, letter + 1));

        ASSERT_TRUE (state.markFavourite (2));
        ASSERT_TRUE (state.completeRound());
        // A second reshuffle between rounds, so restoring has to undo more than the first shuffle.
        state.reshuffleKeepingRow (random);
        ASSERT_TRUE (state.beginRound (rowsOf (state)));

        for (int letter = 0; letter < 3; ++letter)
            ASSERT_TRUE (state.rate (letter, 3));

        ASSERT_TRUE (state.markFavourite (0));

        if (c.ending != Ending::abandonedRunning)
        {
            ASSERT_TRUE (state.finishTest());
        }

        std::vector<int> kept;

        // A shuffle after the test has ended belongs to the listener, so abandoning must keep it.
        if (c.ending == Ending::reshuffledAfterFinishing)
        {
            state.reshuffleKeepingRow (random);
            kept = state.getRowOrder();
        }

        // Abandoning closes a finished test as well as one still running.
        state.abandonTest();
        EXPECT_EQ (state.getTestPhase(), BlindState::TestPhase::none);
        EXPECT_EQ (state.getRowOrder(), c.restored ? before : kept);
    }
}
