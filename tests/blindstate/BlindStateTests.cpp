#include "blindstate/BlindState.h"
#include "engine/QuenlarAudioProcessor.h"
#include "support/AudioFixtures.h"

#include <gtest/gtest.h>

namespace
{
/** Three tracks in slots 0 to 2, as loading leaves them. */
std::unique_ptr<QuenlarAudioProcessor> processorWithThreeTracks()
{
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
        ASSERT_TRUE (state.setRowOrder (shuffled));
        EXPECT_EQ (state.setRowOrder (c.order), c.taken) << c.what;
        EXPECT_EQ (state.getRowOrder(), c.taken ? c.order : shuffled) << c.what;
    }
}

TEST (BlindState, HoldsATestWithoutAnyWindowUntilResetEndsIt)
{
    auto processor = processorWithThreeTracks();
    auto& state = processor->getBlindState();
    juce::Random random (99);
    state.reshuffleKeepingRow (random);
    const auto order = state.getRowOrder();

    ASSERT_EQ (state.startTest (BlindTestKind::preference, rowsOf (state)), BlindState::StartOutcome::started);
    EXPECT_TRUE (state.isTestRunning());
    EXPECT_EQ (state.startTest (BlindTestKind::identification, rowsOf (state)), BlindState::StartOutcome::refused)
        << "one test at a time";
    EXPECT_FALSE (state.setRowOrder ({})) << "a running test's rows stay";
    EXPECT_EQ (state.getRowOrder(), order);
    EXPECT_EQ (state.getTestSlots(), (std::vector<int>{0, 1, 2}));

    EXPECT_TRUE (state.rate (0, 4));
    EXPECT_TRUE (state.rate (1, 2));
    EXPECT_TRUE (state.rate (2, 5));
    EXPECT_TRUE (state.markFavourite (2));
    EXPECT_FALSE (state.rate (3, 1)) << "no fourth letter";
    ASSERT_TRUE (state.completeRound());

    auto otherLetters = rowsOf (state);
    otherLetters.letters.set (2, "D");
    EXPECT_FALSE (state.beginRound (otherLetters)) << "rows that are not the test's";

    state.reshuffleKeepingRow (random);
    ASSERT_TRUE (state.beginRound (rowsOf (state)));
    EXPECT_EQ (state.getTest()->getRounds().size(), 1u);
    EXPECT_TRUE (state.getTest()->hasCurrentRound());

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
    rows.letters.remove (2);
    rows.slots.pop_back();

    EXPECT_EQ (state.startTest (BlindTestKind::preference, rows), BlindState::StartOutcome::trackWithoutRow);
    EXPECT_EQ (state.getTest(), nullptr);
    EXPECT_FALSE (state.isTestRunning());

    processor->removeTrack (1);
    processor->removeTrack (2);
    EXPECT_EQ (state.startTest (BlindTestKind::preference, rowsOf (state)), BlindState::StartOutcome::tooFewTracks);
}
