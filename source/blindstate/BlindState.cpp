/*
 * Keeps the row order and one blind test for the processor. Row operations hand rowOrder and the
 * processor to RowOrder. A test starts only when every loaded track has exactly one row; it then
 * builds a BlindTestSession over those tracks and begins its first round. Each later step (rate,
 * favourite, identify, complete, finish) first calls checkMatching, so a change in loudness
 * matching is logged before the answer it precedes, and a 20 ms timer does the same between steps.
 * discardTest returns every test field to its empty state.
 */
#include "blindstate/BlindState.h"

#include "engine/QuenlarAudioProcessor.h"
#include "engine/RowOrder.h"

#include <algorithm>

namespace
{
constexpr int numRows = numSlots;
// The job number handed to processor.startAnalysis when a matched test finds its match must be
// measured again.
constexpr int loudnessMatchJob = 0;
} // namespace

BlindState::BlindState (QuenlarAudioProcessor& processorToUse)
    : processor (processorToUse)
{
}

BlindState::~BlindState()
{
    // The timer's callback reaches the processor and the session, so it stops before the members
    // it uses are destroyed.
    stopTimer();
}

//==============================================================================
int BlindState::slotForRow (int row) const
{
    return RowOrder::slotForRow (rowOrder, row);
}

int BlindState::rowForSlot (int slot) const
{
    return RowOrder::rowForSlot (rowOrder, slot);
}

void BlindState::reshuffleKeepingRow()
{
    // The overload that takes a Random lets a caller supply its own source of randomness.
    juce::Random random;
    reshuffleKeepingRow (random);
}

void BlindState::reshuffleKeepingRow (juce::Random& random)
{
    RowOrder::reshuffleKeepingRow (rowOrder, processor, random);
}

void BlindState::selectAdjacentTrack (int step)
{
    RowOrder::selectAdjacentTrack (rowOrder, processor, step);
}

bool BlindState::setRowOrder (std::vector<int> order)
{
    // The empty order stands for the unshuffled rows. A finished test does not block a change;
    // only a running one does.
    if (isTestRunning() || ! (order.empty() || BlindTestSession::isPermutation (order, numRows)))
        return false;

    rowOrder = std::move (order);
    return true;
}

void BlindState::clear()
{
    discardTest();
    rowOrder.clear();
}

void BlindState::rememberRowCount (int rows)
{
    // Out-of-range counts are clamped, so -3 becomes 0 and any count above numRows becomes
    // numRows.
    rowCount = juce::jlimit (0, numRows, rows);
}

//==============================================================================
BlindState::StartOutcome BlindState::startTest (BlindTestKind kind, const TestRows& rows, std::vector<int> orderBefore)
{
    // The rows of a running test are its round's; they stay.
    if (isTestRunning())
        return StartOutcome::refused;

    if (processor.getNumLoadedTracks() < 2)
        return StartOutcome::tooFewTracks;

    // An orderBefore that is neither empty nor a permutation is replaced by the current order.
    if (! (orderBefore.empty() || BlindTestSession::isPermutation (orderBefore, numRows)))
        orderBefore = rowOrder;

    // A finished test is replaced without touching the rows: they already hold the new
    // test's first round.
    discardTest();

    BlindTestLog::Setting newSetting;
    newSetting.started = juce::Time::getCurrentTime();
    newSetting.hostSampleRate = processor.getHostSampleRate();
    newSetting.loudnessMatched = processor.matchApplied();
    juce::StringArray names;
    std::vector<int> slots;

    // The tracks are taken in slot order, so track index i of the session is testSlots[i].
    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto track = processor.getTrackSummary (slot);

        if (! track.loaded)
            continue;

        slots.push_back (slot);
        names.add (track.name);
        newSetting.tracks.push_back ({track.name, -1, {}, track.gain});
    }

    // Every loaded track needs exactly one row. For example, three loaded tracks with two letters
    // fail here, and the rows go back to orderBefore.
    if (rows.letters.size() != names.size() || rows.slots.size() != slots.size())
    {
        restoreRowOrder (std::move (orderBefore));
        return StartOutcome::trackWithoutRow;
    }

    setting = std::move (newSetting);
    testSlots = std::move (slots);
    session = std::make_unique<BlindTestSession> (kind, names, rows.letters);

    // The first round can still be refused, for example when a row shows a slot that holds no test
    // track.
    if (! beginRoundWithOrder (orderOf (rows)))
    {
        discardTest();
        restoreRowOrder (std::move (orderBefore));
        return StartOutcome::trackWithoutRow;
    }

    rowOrderBeforeTest = std::move (orderBefore);

    phase = TestPhase::running;
    startTimer (matchingCheckIntervalMs);
    return StartOutcome::started;
}

std::vector<int> BlindState::orderOf (const TestRows& rows) const
{
    std::vector<int> order;

    for (const auto slot : rows.slots)
    {
        const auto found = std::find (testSlots.begin(), testSlots.end(), slot);
        // With testSlots {1,4,7} and rows.slots {7,1,4}, the order is {2,0,1}. A slot outside the
        // test gives -1.
        order.push_back (found == testSlots.end() ? -1 : (int) std::distance (testSlots.begin(), found));
    }

    return order;
}

bool BlindState::beginRoundWithOrder (std::vector<int> order)
{
    auto matched = processor.matchApplied();

    // A test that began matched compares matched tracks in every round. A match that is
    // ready comes back at once; one that must be measured again (after a change of the
    // host's rate) is started, and the round notes when it comes on.
    if (setting.loudnessMatched && ! matched)
    {
        if (processor.matchReady())
        {
            processor.applyMatch();
            matched = true;
        }
        else
        {
            const auto status = processor.analysisStatus();

            // Analysis is started only when none is already running or waiting for loads.
            if (status != AnalysisStatus::running && status != AnalysisStatus::waitingForLoads)
                processor.startAnalysis (loudnessMatchJob);
        }
    }

    if (! session->beginRound (std::move (order), juce::Time::getCurrentTime(), matched))
        return false;

    // abandonTest compares against this snapshot to tell whether the listener has shuffled since
    // the round began.
    rowOrderOfRound = rowOrder;
    roundStartMs = juce::Time::getMillisecondCounterHiRes();
    return true;
}

bool BlindState::completeRound()
{
    if (! isTestRunning())
        return false;

    // Matching is noted before the round closes, so a change just before completion is kept.
    checkMatching();
    return session->completeRound();
}

bool BlindState::beginRound (const TestRows& rows)
{
    // The rows stop matching the test's tracks only if something outside the test changed
    // them; the rounds kept so far still stand.
    if (! isTestRunning() || rows.letters != session->getLetters())
        return false;

    return beginRoundWithOrder (orderOf (rows));
}

bool BlindState::rate (int letter, int rating)
{
    // Matching is noted before the answer is timed, so the log orders a match change ahead of the
    // answer that followed it.
    checkMatching();
    return isTestRunning() && session->rate (letter, rating, secondsIntoRound());
}

bool BlindState::markFavourite (int letter)
{
    checkMatching();
    return isTestRunning() && session->markFavourite (letter, secondsIntoRound());
}

bool BlindState::identify (int letter, int track)
{
    checkMatching();
    return isTestRunning() && session->identify (letter, track, secondsIntoRound());
}

bool BlindState::finishTest()
{
    if (! isTestRunning())
        return false;

    checkMatching();

    if (! session->canFinish())
        return false;

    session->finish();
    phase = TestPhase::finished;
    // Only a running test polls matching; the finished session keeps its results for display.
    stopTimer();
    return true;
}

void BlindState::abandonTest()
{
    // Rows the listener has shuffled since the test ended are theirs to keep.
    if (phase != TestPhase::none && rowOrder == rowOrderOfRound)
        restoreRowOrder (rowOrderBeforeTest);

    discardTest();
}

void BlindState::restoreRowOrder (std::vector<int> order)
{
    // The selected row stays selected, as it does through every round's shuffle.
    const auto selectedRow = rowForSlot (processor.targetSlot());
    rowOrder = std::move (order);
    const auto slot = slotForRow (selectedRow);

    // A selected row of -1 means the target slot had no row, and the target is then left alone.
    if (selectedRow >= 0 && processor.isSlotLoaded (slot))
        processor.setTargetSlot (slot);
}

void BlindState::discardTest()
{
    stopTimer();
    session.reset();
    setting = {};
    testSlots.clear();
    rowOrderBeforeTest.clear();
    rowOrderOfRound.clear();
    phase = TestPhase::none;
}

//==============================================================================
void BlindState::checkMatching()
{
    if (isTestRunning())
        session->noteMatching (processor.matchApplied(), secondsIntoRound());
}

double BlindState::secondsIntoRound() const
{
    // Uses the high-resolution millisecond counter, so a round begun 1500 ms ago gives 1.5
    // seconds.
    return (juce::Time::getMillisecondCounterHiRes() - roundStartMs) / 1000.0;
}

void BlindState::timerCallback()
{
    checkMatching();
}
