/*
 * Drives the editor window on a fake desktop to check what blind mode and a running blind test
 * keep when the window is closed and opened again, and which actions the editor refuses while a
 * test runs. The helpers load real WAV files into the rows, turn the rows into text that can be
 * compared before and after, and check that track areas are painted as one flat cover. Each reopen
 * test records the text, the processor's blind state and a snapshot, calls window.open(), and then
 * fetches the editor and its panels anew before comparing. The matching tests change the host rate
 * through prepareToPlay and run the message loop until analysis finishes and the current round has
 * noted the change.
 */
#include "../editor/EditorWindow.h"
#include "../editor/FakeDesktop.h"
#include "../editor/PanelTestSupport.h"

#include "blindtest/BlindTestLog.h"
#include "editor/MainMenu.h"
#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/LoadWaiting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <functional>

namespace
{
/** Real files of different lengths and loudness, loaded onto the rows as a drop does, so
    that a waveform, a length or a readout on screen would tell them apart. */
void loadTracks (EditorWindow& window, const TemporaryFolder& folder, const juce::StringArray& names)
{
    // The files are written and collected first, then loaded together in one call, so the rows
    // fill in the order of names.
    juce::Array<juce::File> files;

    for (int i = 0; i < names.size(); ++i)
    {
        const auto file = folder.file (names[i]);
        // With i from 0 to 3 the length is 24000, 33600, 43200 and 52800 samples (0.5 s to 1.1 s
        // at 48000), the pitch is 330, 440, 550 and 660, and the level is 0.7 divided by i + 1. A
        // failed ASSERT here returns from this helper only, not from the calling test.
        ASSERT_TRUE (writeWavFile (file, makeSine (2, 24000 + 9600 * i, 48000.0, 330.0 + 110.0 * i, 0.7f / (float) (i + 1)), 48000.0, 24));
        files.add (file);
    }

    window.editor().loadFilesIntoEmptyRows (files);
    // The loads finish asynchronously, so the count is checked only after waitForLoads has seen
    // them finish.
    ASSERT_TRUE (waitForLoads (window.processor()));
    ASSERT_EQ (window.processor().getNumLoadedTracks(), names.size());
}

/** Everything a listener can see or learn of the rows, one line per row: its letter, the
    track behind it, whether its name is hidden and whether it is selected. */
juce::String describeRows (EditorWindow& window)
{
    // Ticks first so that the lanes show the processor's current state before they are read.
    window.tick();
    juce::String text;

    for (int row = 0; row < (int) window.editor().lanes.size(); ++row)
    {
        const auto& lane = window.lane (row);
        // Names come through slotForRow because under a shuffle row r need not hold track r.
        const auto slot = window.editor().slotForRow (row);
        text << lane.letter << ": " << (lane.hasTrack ? window.processor().getTrackSummary (slot).name : juce::String ("empty"))
             << (lane.hidden ? ", name hidden" : ", name shown") << (lane.hideWaveform ? ", covered" : "")
             << (lane.selected ? ", selected" : "") << "\n";
    }

    return text;
}

// True when every entry equals its index, so also true for an empty order.
bool isIdentity (const std::vector<int>& order)
{
    for (int i = 0; i < (int) order.size(); ++i)
        if (order[(size_t) i] != i)
            return false;

    return true;
}

/** The rows' track areas show nothing but the cover, in the picture taken. */
void expectCovered (EditorWindow& window, const juce::Image& image, int rows)
{
    for (int row = 0; row < rows; ++row)
    {
        auto& lane = window.lane (row);
        // Trims the lane to the part right of trackAreaX and shrinks it by 3 pixels on each side,
        // so the lane's edges do not count as content.
        const auto area = lane.getBounds().withTrimmedLeft (lane.trackAreaX).reduced (3);
        EXPECT_TRUE (isUniform (image, area, (*currentPalette)[Palette::outline])) << "row " << row << " shows something";
    }
}

/** Runs the message loop until the condition holds; false after a generous deadline. */
bool pumpUntil (const std::function<bool()>& condition)
{
    // Both the window tests and the matching tests wait through this one deadline.
    return FakeDesktop::pumpUntil (condition);
}

// The rating is 1-based: 3 presses the third button of every letter. The favourite always goes to
// the first letter, which is enough to complete a preference round.
void answerAllLetters (BlindTestPanel& panel, int rating)
{
    for (auto& row : panel.answerRows)
        clickButton (*row->ratingButtons[(size_t) rating - 1]);

    clickButton (panel.answerRows[0]->favouriteButton);
}
} // namespace

//==============================================================================
TEST (BlindStateWindow, ReopenedWindowShowsTheShuffledRowsAndExportsInTheirOrder)
{
    // Fetching the fake desktop first makes sure it exists before the window is built.
    auto& desktop = FakeDesktop::get();
    juce::ignoreUnused (desktop);
    EditorWindow window;
    const TemporaryFolder folder;
    auto& processor = window.processor();
    auto& editor = window.editor();
    const juce::StringArray names{"t10000.wav", "wav24.wav", "wav16.wav", "normal.wav"};
    loadTracks (window, folder, names);

    // Six rows for four tracks: the rows below the tracks are part of what the window shows.
    editor.setTrackCount (6);
    // Clicking row 2 sets the target slot that is compared after the reopen.
    window.click (window.centreOf (window.lane (2)));
    clickGoingOnUnmatched (editor.blindButton, editor.blindWarning);
    ASSERT_TRUE (processor.blindMode());

    // A shuffle can leave the load order by chance; the test needs one that does not.
    while (isIdentity (processor.getBlindState().getRowOrder()))
        window.click (window.centreOf (editor.shuffleButton));

    const auto before = describeRows (window);
    const auto orderBefore = processor.getBlindState().getRowOrder();
    const auto selectedBefore = processor.targetSlot();
    window.snapshot ("blind-rows-before-close");

    // From here on the test uses reopened rather than editor, because it fetches the editor again
    // after open().
    window.open();
    auto& reopened = window.editor();
    ASSERT_EQ (reopened.lanes.size(), 6u);
    EXPECT_EQ (describeRows (window), before);
    EXPECT_EQ (processor.getBlindState().getRowOrder(), orderBefore);
    EXPECT_EQ (processor.targetSlot(), selectedBefore);
    const auto image = window.snapshot ("blind-rows-after-reopen");
    // Only the first 4 rows hold tracks; the two empty rows have no cover to check.
    expectCovered (window, image, 4);

    // The export from the new window writes the letters as its rows show them.
    reopened.handleMainMenuResult (MainMenuItem::exportFiles);
    ASSERT_TRUE (reopened.exportPanel.isVisible());
    EXPECT_EQ (reopened.exportPanel.rowOrder, orderBefore);
    // The seal option is switched off without notification before the export starts.
    reopened.exportPanel.sealToggle.setToggleState (false, juce::dontSendNotification);
    const auto target = folder.file ("export");
    reopened.exportPanel.exportInto (target);
    // The export runs in the background; the loop waits until it has stopped and has written a
    // result text, which also shows in the failure message.
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! reopened.exportPanel.isExporting() && reopened.exportPanel.resultText.isNotEmpty(); }))
        << reopened.exportPanel.resultText;
    window.snapshot ("blind-rows-exported-after-reopen");

    int rowsOutOfLoadOrder = 0;

    for (int row = 0; row < 4; ++row)
    {
        // Row 0 is written as A.wav, row 1 as B.wav, and so on.
        const auto letter = juce::String::charToString ((juce::juce_wchar) ('A' + row));
        const auto written = target.findChildFiles (juce::File::findFiles, true, letter + ".wav");
        ASSERT_EQ (written.size(), 1) << letter;
        const auto slot = processor.getBlindState().slotForRow (row);
        // The name stored inside each written file must be the track the row holds under the
        // shuffle, found through slotForRow.
        EXPECT_EQ (processor.readStoredName (written[0]), names[slot]) << letter;
        rowsOutOfLoadOrder += slot != row ? 1 : 0;
    }

    EXPECT_GT (rowsOutOfLoadOrder, 0) << "the files follow the shuffle, not the load order";
}

TEST (BlindStateWindow, ReopenedWindowCarriesOnTheRunningTestWithItsAnswers)
{
    EditorWindow window;
    const TemporaryFolder folder;
    auto& processor = window.processor();
    loadTracks (window, folder, {"alpha.wav", "beta.wav", "gamma.wav"});
    // Names and waveforms are shown before the test starts, so the cover checked after the reopen
    // comes from the running test itself.
    processor.setWaveformsHidden (false);
    // The panel adds height to the editor; the height is compared again at the end, once the test
    // is closed.
    const auto heightWithoutTest = window.editor().getHeight();

    {
        auto& editor = window.editor();
        auto& panel = editor.blindTestPanel;
        editor.handleMainMenuResult (MainMenuItem::blindTest);
        // Seeding the panel's random generator makes the rounds' letter orders the same on every
        // run.
        panel.random.setSeed (424242);
        startTestUnmatched (panel, panel.preferenceButton);
        ASSERT_TRUE (panel.isTestRunning());

        // Round 1 answered in full, round 2 in part.
        answerAllLetters (panel, 3);
        clickButton (panel.nextRoundButton);
        // Letter B gets a 5 (button index 4) and letter C is marked as favourite, leaving A
        // unrated, so round 2 stays incomplete.
        clickButton (*panel.answerRows[1]->ratingButtons[4]);
        clickButton (panel.answerRows[2]->favouriteButton);
    }

    const auto* test = processor.getBlindState().getTest();
    ASSERT_NE (test, nullptr);
    // Only completed rounds are listed, so the unfinished round 2 does not count yet.
    ASSERT_EQ (test->getRounds().size(), 1u);
    // Copied by value so that the comparison after the reopen is made against a separate record,
    // not against the round under test.
    const auto round = *test->getCurrentRound();
    const auto rows = describeRows (window);
    window.snapshot ("blind-test-before-close");

    window.open();
    auto& editor = window.editor();
    auto& panel = editor.blindTestPanel;
    EXPECT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.isTestRunning());
    EXPECT_EQ (panel.page, BlindTestPanel::Page::answering);
    EXPECT_EQ (describeRows (window), rows);
    EXPECT_GE (panel.getY(), window.lane (2).getBottom()) << "the strip sits below the rows again";

    // Comparing the pointers shows that the session object itself survived the reopen.
    ASSERT_EQ (processor.getBlindState().getTest(), test) << "the same test, not a new one";
    EXPECT_EQ (test->getRounds().size(), 1u);
    EXPECT_EQ (test->getCurrentRound()->order, round.order);
    // An unrated letter reads as 0, so this is {A unrated, B rated 5, C unrated}.
    EXPECT_EQ (test->getCurrentRound()->ratings, (std::vector<int>{0, 5, 0}));
    EXPECT_EQ (test->getCurrentRound()->favourite, 2);
    EXPECT_EQ (test->getCurrentRound()->answers.size(), round.answers.size());
    ASSERT_EQ (panel.answerRows.size(), 3u);
    EXPECT_TRUE (panel.answerRows[1]->ratingButtons[4]->getToggleState()) << "the answer given shows";
    EXPECT_TRUE (panel.answerRows[2]->favouriteButton.getToggleState());
    EXPECT_FALSE (panel.nextRoundButton.isEnabled()) << "round 2 is not complete yet";

    const auto image = window.snapshot ("blind-test-after-reopen");
    expectCovered (window, image, 3);

    // The test goes on from where it stood and counts both rounds.
    answerAllLetters (panel, 4);
    clickButton (panel.finishButton);
    ASSERT_EQ (panel.page, BlindTestPanel::Page::results);
    EXPECT_EQ (panel.resultsView.results.rounds, 2);

    // A finished test's results, not yet saved, are still there in the next window.
    window.open();
    EXPECT_TRUE (window.editor().blindTestPanel.isVisible());
    EXPECT_EQ (window.editor().blindTestPanel.page, BlindTestPanel::Page::results);
    EXPECT_EQ (window.editor().blindTestPanel.resultsView.results.rounds, 2);
    window.snapshot ("blind-test-results-after-reopen");

    clickButton (window.editor().blindTestPanel.closeButton);
    EXPECT_EQ (processor.getBlindState().getTest(), nullptr);
    // Closing the results removes the test and gives back the height measured before it began.
    EXPECT_EQ (window.editor().getHeight(), heightWithoutTest);
}

TEST (BlindStateWindow, AbandonedTestLeavesTheRowsAsTheyWereBeforeIt)
{
    EditorWindow window;
    const TemporaryFolder folder;
    auto& processor = window.processor();
    loadTracks (window, folder, {"alpha.wav", "beta.wav", "gamma.wav", "delta.wav"});
    processor.setWaveformsHidden (false);

    // The listener's own order, names shown, from before the test; seeded, as the test's
    // rounds are, so that the first round's order differs from it on every run.
    auto& editor = window.editor();
    // A fixed seed for the listener's own shuffle, separate from the panel's seed below.
    juce::Random listenersShuffle (2718);
    processor.getBlindState().reshuffleKeepingRow (listenersShuffle);
    const auto orderBefore = processor.getBlindState().getRowOrder();
    // For a permutation, sorted means the identity order, so this makes sure the restore below is
    // checked against an order of its own.
    ASSERT_FALSE (std::is_sorted (orderBefore.begin(), orderBefore.end())) << "the listener's order is not the rows' own";
    const auto rowsBefore = describeRows (window);
    window.snapshot ("blind-test-abandon-rows-before");

    auto& panel = editor.blindTestPanel;
    editor.handleMainMenuResult (MainMenuItem::blindTest);
    panel.random.setSeed (5150);
    startTestUnmatched (panel, panel.preferenceButton);
    ASSERT_TRUE (panel.isTestRunning());
    ASSERT_NE (processor.getBlindState().getRowOrder(), orderBefore) << "the round shuffled the rows";

    // Round 1 is completed and round 2 started before abandoning, so the restore is tested after
    // more than one reshuffle.
    answerAllLetters (panel, 2);
    clickButton (panel.nextRoundButton);
    ASSERT_TRUE (panel.isTestRunning());

    clickButton (panel.abandonButton);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (processor.getBlindState().getTest(), nullptr);
    // Abandoning brings back the order from before the test, not round 1's order and not the
    // identity order.
    EXPECT_EQ (processor.getBlindState().getRowOrder(), orderBefore);
    EXPECT_EQ (describeRows (window), rowsBefore);
    window.snapshot ("blind-test-abandon-rows-restored");
}

//==============================================================================
TEST (BlindStateWindow, EveryActionThatCouldGiveTheTestAwayIsRefusedWithItsReason)
{
    FakeDesktop::get();
    EditorWindow window;
    const TemporaryFolder folder;
    auto& processor = window.processor();
    auto& editor = window.editor();
    auto& panel = editor.blindTestPanel;
    loadTracks (window, folder, {"alpha.wav", "beta.wav", "gamma.wav"});
    const auto spare = folder.file ("spare.wav");
    // A spare file that is not loaded, used by the cases that try to load a track.
    ASSERT_TRUE (writeWavFile (spare, makeSine (2, 4800, 48000.0, 500.0), 48000.0, 24));

    // An empty fourth row, where a click or a drop would load a track.
    editor.setTrackCount (4);
    // Blind mode is switched on directly, so the blind button case must be refused rather than
    // merely do nothing.
    processor.setBlindMode (true);
    editor.handleMainMenuResult (MainMenuItem::blindTest);
    startTestUnmatched (panel, panel.preferenceButton);
    ASSERT_TRUE (panel.isTestRunning());
    window.tick();

    const auto orderInTest = processor.getBlindState().getRowOrder();
    const auto round = processor.getBlindState().getTest()->getCurrentRound()->order;
    // The match state at the start is recorded so that the match case can check it did not toggle.
    const auto matched = processor.matchApplied();

    // Each case has a label for failure messages, an action that is meant to be refused, and the
    // start of the reason the status box must show.
    struct Case
    {
        const char* name;
        std::function<void()> attempt;
        const char* reasonSays;
    };

    const Case cases[] = {
        {"export", [&]
         { editor.handleMainMenuResult (MainMenuItem::exportFiles); },
         "No export during a blind test"},
        {"reveal", [&]
         { editor.handleMainMenuResult (MainMenuItem::revealExportedFiles); },
         "No Reveal during a blind test"},
        {"blind", [&]
         { window.click (window.centreOf (editor.blindButton)); },
         "Blind/Shuffle waits"},
        {"shuffle", [&]
         { window.click (window.centreOf (editor.shuffleButton)); },
         "Shuffle waits"},
        {"load-into-row", [&]
         { editor.loadFileIntoRow (3, spare); },
         "No tracks can be loaded"},
        {"drop-several", [&]
         { window.lane (3).filesDropped ({spare.getFullPathName(), folder.file ("alpha.wav").getFullPathName()}, 10, 10); },
         "No tracks can be loaded"},
        {"click-empty-row", [&]
         { window.click (window.centreOf (window.lane (3))); },
         "No tracks can be loaded"},
        {"remove", [&]
         { editor.removeTrackOfRow (0); },
         "No tracks can be removed"},
        {"fewer-rows", [&]
         { editor.setTrackCount (2); },
         "No tracks can be removed"},
        {"align", [&]
         { editor.handleMainMenuResult (MainMenuItem::alignTracks); },
         "Align Tracks waits"},
        {"nudge-offset", [&]
         { editor.nudgeOffsetOfRow (0, +1, false); },
         "Offsets stay as they are"},
        {"match", [&]
         { window.click (window.centreOf (editor.matchButton)); },
         "Match LUFS stays"},
    };

    for (const auto& c : cases)
    {
        // Clearing and hiding the overlay before each case stops the previous case's message from
        // passing the current one.
        editor.statusOverlay.message.clear();
        editor.statusOverlay.setVisible (false);

        c.attempt();
        // Some refusals show through the message loop, so it runs for a while before the checks.
        pumpMessages (20);

        EXPECT_TRUE (editor.statusOverlay.isVisible()) << c.name;
        EXPECT_TRUE (editor.statusOverlay.message.startsWith (c.reasonSays)) << c.name << ": " << editor.statusOverlay.message;
        EXPECT_TRUE (editor.statusOverlay.message.contains ("blind test")) << c.name;

        // Nothing changed: the panels stay shut, the rows, tracks, match and round stay.
        EXPECT_FALSE (editor.exportPanel.isVisible()) << c.name;
        EXPECT_FALSE (editor.decodePanel.isVisible()) << c.name;
        EXPECT_EQ (window.lane (3).chooser, nullptr) << c.name;
        EXPECT_FALSE (editor.aligner.isRunning()) << c.name;
        EXPECT_EQ (processor.getBlindState().getRowOrder(), orderInTest) << c.name;
        EXPECT_EQ (editor.lanes.size(), 4u) << c.name;
        EXPECT_EQ (processor.getNumLoadedTracks(), 3) << c.name;
        EXPECT_FALSE (processor.areTracksLoading()) << c.name;
        // Row 0's offset must still be 0, which the nudge case would change.
        EXPECT_EQ (processor.getTrackOffset (editor.slotForRow (0)), 0) << c.name;
        EXPECT_TRUE (processor.blindMode()) << c.name;
        EXPECT_EQ (processor.matchApplied(), matched) << c.name;
        EXPECT_EQ (processor.analysisStatus(), AnalysisStatus::idle) << c.name;
        // ASSERT here because the checks that follow would dereference the current round, which is
        // gone if the test ended.
        ASSERT_TRUE (panel.isTestRunning()) << c.name;
        EXPECT_EQ (processor.getBlindState().getTest()->getCurrentRound()->order, round) << c.name;

        // The reason is drawn in the status box, which lets clicks through to the controls.
        window.tick();
        // Both flags start true, so they only read false if getInterceptsMouseClicks writes them.
        bool takesClicks = true;
        bool childrenTakeClicks = true;
        editor.statusOverlay.getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
        EXPECT_FALSE (takesClicks) << c.name;
        window.snapshot (juce::String ("blind-test-refused-") + c.name);
    }

    // The reason stays long enough to read, then goes.
    window.tick (QuenlarAudioProcessorEditor::refusalHoldAfterAttempt);
    EXPECT_FALSE (editor.statusOverlay.isVisible());

    // Reset is the way out: it asks first, and only then ends the test with everything else.
    editor.requestReset();
    EXPECT_TRUE (editor.resetConfirmation.isVisible());
    EXPECT_TRUE (panel.isTestRunning()) << "asking ends nothing";
    // Confirming the reset ends the test, and the blind row order is emptied with it.
    editor.resetConfirmation.onConfirm();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (processor.getBlindState().getTest(), nullptr);
    EXPECT_TRUE (processor.getBlindState().getRowOrder().empty());
}

//==============================================================================
TEST (BlindStateWindow, ATestBegunMatchedPlaysEveryRoundMatchedAndItsLogHasEveryChange)
{
    EditorWindow window;
    const TemporaryFolder folder;
    auto& processor = window.processor();
    auto& editor = window.editor();
    auto& panel = editor.blindTestPanel;
    loadTracks (window, folder, {"alpha.wav", "beta.wav", "gamma.wav"});

    // Matching is turned on before the test, so round 1 starts matched.
    window.click (window.centreOf (editor.matchButton));
    ASSERT_TRUE (pumpUntil ([&]
                            { return processor.analysisStatus() == AnalysisStatus::finished; }));
    ASSERT_TRUE (processor.matchApplied());

    editor.handleMainMenuResult (MainMenuItem::blindTest);
    // Taken before the round starts, so the time measured from here is never shorter than the
    // round's own clock.
    const auto beforeRound = juce::Time::getMillisecondCounterHiRes();
    clickButton (panel.preferenceButton);
    ASSERT_TRUE (panel.isTestRunning());
    const auto* test = processor.getBlindState().getTest();
    EXPECT_TRUE (test->getCurrentRound()->loudnessMatched);

    // Round 1: the host changes its rate, which throws the match away; the round notes when.
    pumpMessages (250);
    processor.prepareToPlay (44100.0, 512);
    ASSERT_FALSE (processor.matchApplied());
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! test->getCurrentRound()->matchingChanges.empty(); }));
    // An upper bound on when the change can have been noted, in seconds since just before the
    // round began.
    const auto noted = (juce::Time::getMillisecondCounterHiRes() - beforeRound) / 1000.0;

    ASSERT_EQ (test->getCurrentRound()->matchingChanges.size(), 1u);
    const auto off = test->getCurrentRound()->matchingChanges[0];
    EXPECT_FALSE (off.matched);
    EXPECT_GE (off.secondsIntoRound, 0.25);
    EXPECT_LE (off.secondsIntoRound, noted);
    // The round's flag turns false once matching has been lost at any time during it.
    EXPECT_FALSE (test->getCurrentRound()->loudnessMatched) << "the round did not play matched throughout";

    // Round 2 starts matched again: the match is measured anew at the new rate.
    answerAllLetters (panel, 3);
    clickButton (panel.nextRoundButton);
    // The new rate needs a fresh analysis; round 2 starts before it is done, so the match comes on
    // later and is noted as a change.
    ASSERT_TRUE (pumpUntil ([&]
                            { return processor.analysisStatus() == AnalysisStatus::finished && processor.matchApplied(); }));
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! test->getCurrentRound()->matchingChanges.empty(); }));
    ASSERT_EQ (test->getCurrentRound()->matchingChanges.size(), 1u);
    EXPECT_TRUE (test->getCurrentRound()->matchingChanges[0].matched);
    EXPECT_FALSE (test->getCurrentRound()->loudnessMatched) << "it came on after the round began";

    // Round 3: the match was lost with a ready one at hand, which comes back at the start.
    answerAllLetters (panel, 4);
    // Resetting the gains drops the applied match while the measured one stays ready, so the next
    // round can put it back as it starts.
    processor.resetGains();
    clickButton (panel.nextRoundButton);
    EXPECT_TRUE (processor.matchApplied()) << "the round plays matched from its start";
    EXPECT_TRUE (test->getCurrentRound()->loudnessMatched);
    answerAllLetters (panel, 2);
    clickButton (panel.finishButton);
    ASSERT_EQ (panel.page, BlindTestPanel::Page::results);

    const auto& rounds = test->getRounds();
    ASSERT_EQ (rounds.size(), 3u);
    // rounds[1] is round 2, which noted the match coming back on; rounds[2] is round 3, which
    // began matched and noted nothing.
    EXPECT_FALSE (rounds[1].matchingChanges.empty());
    EXPECT_TRUE (rounds[2].matchingChanges.empty());

    // The save folder is set directly so the button writes into the temporary folder without a
    // chooser.
    panel.saveFolderForTesting = folder.folder();
    clickButton (panel.saveLogButton);
    const auto log = panel.savedLog.loadFileAsString();
    EXPECT_TRUE (BlindTestLog::verify (log));
    EXPECT_TRUE (log.contains ("Loudness matching at the start: applied\n"));
    // Each changed round's header ends with "then changed", followed by lines that start with "+"
    // and the time into the round.
    EXPECT_TRUE (log.contains (", loudness matching applied at the start, then changed\n  +")) << log;
    EXPECT_TRUE (log.contains ("  loudness matching switched off\n")) << log;
    EXPECT_TRUE (log.contains (", loudness matching not applied at the start, then changed\n  +")) << log;
    EXPECT_TRUE (log.contains ("  loudness matching switched on\n")) << log;
    // Takes only round 3's header line, the text from its start time to the line break.
    const auto roundThree = log.fromFirstOccurrenceOf ("Round 3, started ", false, false).upToFirstOccurrenceOf ("\n", false, false);
    EXPECT_TRUE (roundThree.endsWith (", loudness matching applied")) << roundThree;
    window.snapshot ("blind-test-matching-log-saved");
}

TEST (BlindStateWindow, ARoundBegunWhileTheTracksAreConvertedToANewRateKeepsEveryLetter)
{
    EditorWindow window;
    const TemporaryFolder folder;
    auto& processor = window.processor();
    auto& editor = window.editor();
    auto& panel = editor.blindTestPanel;

    // Long enough that converting them takes a while after the host's rate changes.
    juce::Array<juce::File> files;

    for (int i = 0; i < 3; ++i)
    {
        files.add (folder.file ("long" + juce::String (i) + ".wav"));
        // 48000 * 10 samples gives ten seconds per file at 48000, so the conversion is still
        // running when the click comes.
        ASSERT_TRUE (writeWavFile (files.getLast(), makeSine (2, 48000 * 10, 48000.0, 300.0 + 100.0 * i, 0.5f / (float) (i + 1)), 48000.0, 24));
    }

    editor.loadFilesIntoEmptyRows (files);
    ASSERT_TRUE (waitForLoads (processor));
    window.click (window.centreOf (editor.matchButton));
    ASSERT_TRUE (pumpUntil ([&] { return processor.analysisStatus() == AnalysisStatus::finished; }));

    editor.handleMainMenuResult (MainMenuItem::blindTest);
    clickButton (panel.preferenceButton);
    ASSERT_TRUE (panel.isTestRunning());
    const auto* test = processor.getBlindState().getTest();
    answerAllLetters (panel, 3);

    // The next round is asked for while every track is away being converted.
    processor.prepareToPlay (44100.0, 512);
    // If the conversion has already ended here, the click would not test a round that begins
    // during conversion.
    ASSERT_TRUE (processor.isTrackConverting (0)) << "the conversion ended before the click; the case was not tried";
    clickButton (panel.nextRoundButton);

    EXPECT_TRUE (panel.isTestRunning()) << "the test went on";
    // Only round 1 is completed; the new round is open and must still have all three letters.
    EXPECT_EQ (test->getRounds().size(), 1u);
    ASSERT_NE (test->getCurrentRound(), nullptr);
    EXPECT_EQ (test->getCurrentRound()->order.size(), 3u);

    // Once the tracks are back the match is measured again and the round notes it.
    ASSERT_TRUE (pumpUntil ([&] { return processor.analysisStatus() == AnalysisStatus::finished && processor.matchApplied(); }));
    EXPECT_EQ (processor.getNumLoadedTracks(), 3);
    ASSERT_TRUE (pumpUntil ([&] { return ! test->getCurrentRound()->matchingChanges.empty(); }));
    // back() is used because the round may note more than one change while the tracks come back.
    EXPECT_TRUE (test->getCurrentRound()->matchingChanges.back().matched);
}
