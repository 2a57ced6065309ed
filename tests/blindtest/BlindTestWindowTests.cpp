/*
 * Tests that drive the editor window through blind tests, from loading three files to reading the
 * results page and the saved log. loadThreeTracks puts the files into slots 0 to 2 in the order of
 * trackNames, and orderOnScreen reports, for each letter, which of those slots sits under it.
 * runThreeRounds answers each round through a callback that is given that slot, and it checks that
 * nothing on screen tells the tracks apart. The tests then compare the panel's results and log
 * text with values worked out by hand. Each test seeds the panel's random source before starting,
 * so every run gets the same shuffles and the same snapshots.
 */
#include "../editor/EditorWindow.h"
#include "../editor/PanelTestSupport.h"

#include "blindtest/BlindTestLog.h"
#include "blindtest/BlindTestStatistics.h"
#include "editor/MainMenu.h"
#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/LoadWaiting.h"
#include "support/ComponentTesting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace
{
// Index i is both the file loaded into slot i and the name expected in log lines, so orderLine and
// the log checks rely on this order matching the load order.
const juce::StringArray trackNames{"alpha.wav", "beta.wav", "gamma.wav"};

/** Three real files of different lengths and loudness, so that a shown waveform, length or
    loudness readout would tell them apart; loaded onto the window's rows as a drop does. */
void loadThreeTracks (EditorWindow& window, const TemporaryFolder& folder)
{
    juce::Array<juce::File> files;

    // For i = 0, 1, 2 the arguments give 24000, 36000 and 48000 for the length, 330, 440 and 550
    // for the sine's frequency, and levels 0.6, 0.3 and 0.2, so every file differs in length and
    // level.
    for (int i = 0; i < trackNames.size(); ++i)
    {
        const auto file = folder.file (trackNames[i]);
        // A failed ASSERT here returns only from this helper; the calling test goes on and fails
        // on its own later checks.
        ASSERT_TRUE (writeWavFile (file, makeSine (2, 24000 + 12000 * i, 48000.0, 330.0 + 110.0 * i, 0.6f / (float) (i + 1)), 48000.0, 24));
        files.add (file);
    }

    window.editor().loadFilesIntoEmptyRows (files);
    // The track count is read only after waitForLoads reports success, so it sees the finished
    // loads.
    ASSERT_TRUE (waitForLoads (window.processor()));
    ASSERT_EQ (window.processor().getNumLoadedTracks(), 3);
}

/** The track (its slot, as the files were loaded into slots 0 to 2) under each letter. */
std::vector<int> orderOnScreen (EditorWindow& window)
{
    std::vector<int> order;

    // Rows are walked top to bottom and rows without a loaded track are skipped, so index 0 of the
    // result is letter A and each value is a slot from 0 to 2.
    for (int row = 0; row < (int) window.editor().lanes.size(); ++row)
        if (window.processor().getTrackSummary (window.editor().slotForRow (row)).loaded)
            order.push_back (window.editor().slotForRow (row));

    return order;
}

/** The letter's part of the row where names, readouts and waveforms would be drawn. */
juce::Rectangle<int> trackAreaOf (EditorWindow& window, int row)
{
    auto& lane = window.lane (row);
    return lane.getBounds().withTrimmedLeft (lane.trackAreaX).reduced (3);
}

bool isMenuItemEnabled (const juce::PopupMenu& menu, int itemId)
{
    // The iterator does not descend into submenus, and an id that is not found gives false, the
    // same as a disabled item.
    for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        if (it.getItem().itemID == itemId)
            return it.getItem().isEnabled;

    return false;
}

/** The selected letter, to check that a new round keeps it. */
int selectedRow (EditorWindow& window)
{
    // Gives -1 when no row holds the target slot.
    for (int row = 0; row < (int) window.editor().lanes.size(); ++row)
        if (window.editor().slotForRow (row) == window.processor().targetSlot())
            return row;

    return -1;
}

struct Round
{
    std::vector<int> order;
};

/** Runs a test of one kind through three rounds; answer (round, letter, track) gives what the
    listener does for each letter. Returns the orders the rounds were played in. */
std::vector<Round> runThreeRounds (EditorWindow& window, const std::function<void (int, int, int)>& answer,
                                   const juce::String& snapshotOfFirstRound)
{
    auto& panel = window.editor().blindTestPanel;
    std::vector<Round> rounds;
    // The tick before reading keptRow lets round 1 compare against the state the window shows once
    // the test has started.
    window.tick();
    auto keptRow = selectedRow (window);

    for (int r = 0; r < 3; ++r)
    {
        window.tick();
        const auto order = orderOnScreen (window);
        EXPECT_EQ (order.size(), 3u);

        if (! rounds.empty())
        {
            // Each round is compared with the one before it, so with a fixed seed two equal orders
            // in a row fail the test.
            EXPECT_NE (order, rounds.back().order) << "round " << r + 1 << " is shuffled afresh";
        }

        // keptRow is read again after each button click, so each round is checked against the
        // selection left by the previous round.
        EXPECT_EQ (selectedRow (window), keptRow) << "the selected letter stays";
        rounds.push_back ({order});

        // Nothing on screen tells the tracks apart while the round is answered.
        const auto image = window.snapshot (r == 0 ? snapshotOfFirstRound : snapshotOfFirstRound + "-" + juce::String (r + 1));
        const auto cover = (*currentPalette)[Palette::outline];

        for (int row = 0; row < 3; ++row)
        {
            auto& lane = window.lane (row);
            // Three separate proofs of hiding: the lane's flags, a loudness readout at or below
            // -120, and the pixels of the track area being all the outline colour.
            EXPECT_TRUE (lane.hidden && lane.hideWaveform) << row;
            EXPECT_LE (lane.loudness, -120.0) << row;
            EXPECT_TRUE (isUniform (image, trackAreaOf (window, row), cover)) << "row " << row << " shows something";
        }

        // Before any answer the next-round button is off; it must come on only after every letter
        // is answered and the window has ticked.
        EXPECT_FALSE (panel.nextRoundButton.isEnabled());

        for (int letter = 0; letter < 3; ++letter)
            answer (r, letter, order[(size_t) letter]);

        window.tick();
        EXPECT_TRUE (panel.nextRoundButton.isEnabled()) << "every letter answered in round " << r + 1;
        // Rounds 1 and 2 go on with next round, and round 3 presses finish, which the callers
        // expect to open the results page.
        clickButton (r < 2 ? panel.nextRoundButton : panel.finishButton);
        keptRow = selectedRow (window);
    }

    return rounds;
}

// For the order {1, 0, 2} this gives "  Order: A = track 2 (beta.wav), B = track 1 (alpha.wav), C
// = track 3 (gamma.wav)" and a newline; track numbers are the slot plus one.
juce::String orderLine (const std::vector<int>& order)
{
    juce::String line = "  Order:";

    for (int letter = 0; letter < (int) order.size(); ++letter)
        line << (letter > 0 ? "," : "") << " " << juce::String::charToString ((juce::juce_wchar) ('A' + letter)) << " = track "
             << order[(size_t) letter] + 1 << " (" << trackNames[order[(size_t) letter]] << ")";

    return line + "\n";
}

juce::String saveLogOf (BlindTestPanel& panel, const juce::File& folder)
{
    // The folder must be set before the click; when no file appears, the failure message shows the
    // panel's saveReport.
    panel.saveFolderForTesting = folder;
    clickButton (panel.saveLogButton);
    EXPECT_TRUE (panel.savedLog.existsAsFile()) << panel.saveReport;
    return panel.savedLog.loadFileAsString();
}
} // namespace

TEST (BlindTestWindow, PreferenceTestOverThreeRoundsGivesResultsAndAVerifiedLog)
{
    EditorWindow window;
    const TemporaryFolder folder;
    auto& processor = window.processor();
    auto& editor = window.editor();
    auto& panel = editor.blindTestPanel;

    // With no tracks loaded, the main menu's blind test item is off.
    EXPECT_FALSE (isMenuItemEnabled (buildMainMenu (processor, {}), MainMenuItem::blindTest)) << "no tracks yet";
    loadThreeTracks (window, folder);
    EXPECT_TRUE (isMenuItemEnabled (buildMainMenu (processor, {}), MainMenuItem::blindTest));

    // Names, readouts and waveforms show before the test, so hiding them is the test's doing.
    processor.setWaveformsHidden (false);
    processor.setBlindMode (false);
    window.tick();
    const auto before = window.snapshot ("blind-test-before");
    // The area must not be uniform before the test, so the uniform checks in runThreeRounds show
    // that the test hid it.
    EXPECT_FALSE (isUniform (before, trackAreaOf (window, 0), (*currentPalette)[Palette::outline]));
    const auto heightBefore = editor.getHeight();

    editor.handleMainMenuResult (MainMenuItem::blindTest);
    ASSERT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.coversWindow());
    // Seeded after the panel opens and before the start, so the shuffles of this run repeat on
    // every run.
    panel.random.setSeed (20261213);
    window.snapshot ("blind-test-start");

    startTestUnmatched (panel, panel.preferenceButton);
    ASSERT_TRUE (panel.isTestRunning());
    // The panel must sit below the third row and reach the editor's bottom edge.
    EXPECT_GE (panel.getY(), window.lane (2).getBottom()) << "the rows stay in sight above the strip";
    EXPECT_EQ (panel.getBottom(), editor.getHeight());

    // The controls work while answering: selecting a letter, playing and stopping.
    window.click (window.centreOf (window.lane (1)));
    EXPECT_EQ (processor.targetSlot(), editor.slotForRow (1));
    clickButton (editor.playButton);
    EXPECT_TRUE (processor.playing());
    clickButton (editor.stopButton);
    EXPECT_FALSE (processor.playing());

    // The rows are the test's while it runs: no Blind/Shuffle, no Shuffle, no new file.
    const auto rowsInTest = processor.getBlindState().getRowOrder();
    editor.blindClicked();
    editor.shuffleClicked();
    editor.loadFileIntoRow (0, folder.file ("beta.wav"));
    EXPECT_EQ (processor.getBlindState().getRowOrder(), rowsInTest);
    EXPECT_FALSE (processor.blindMode());

    // The status box's reasons for those refusals go before the rows are looked at.
    window.tick (QuenlarAudioProcessorEditor::refusalHoldAfterAttempt);

    // Ratings by original track, round by round, and the favourite is always track 2 (beta).
    const int ratings[3][3] = {{2, 5, 3}, {1, 4, 4}, {3, 5, 1}};
    const auto rounds = runThreeRounds (
        window, [&] (int round, int letter, int track)
        {
                                            auto& row = *panel.answerRows[(size_t) letter];
                                            clickButton (*row.ratingButtons[(size_t) ratings[round][track] - 1]);

                                            // The favourite is marked only for the row holding
                                            // slot 1, so beta is the favourite in all three
                                            // rounds.
                                            if (track == 1)
                                                clickButton (row.favouriteButton); },
        "blind-test-round");

    ASSERT_EQ (panel.page, BlindTestPanel::Page::results);
    EXPECT_FALSE (panel.isTestRunning());
    window.tick();
    window.snapshot ("blind-test-results");

    const auto& results = panel.resultsView.results;
    EXPECT_EQ (results.rounds, 3);
    EXPECT_EQ (BlindTestResultsView::roundsLine (results), "Preference test, 3 rounds with 3 tracks");

    for (int track = 0; track < 3; ++track)
    {
        // For track 2: mean 14/3 = 4.67, squared deviations 1/9 + 4/9 + 1/9 = 6/9, divided by
        // rounds minus one gives 1/3, and its root is 0.58, matching "0.58" in the cells and the
        // log.
        const auto mean = (ratings[0][track] + ratings[1][track] + ratings[2][track]) / 3.0;
        double squares = 0.0;

        for (const auto& round : ratings)
            squares += (round[track] - mean) * (round[track] - mean);

        EXPECT_NEAR (results.perTrack[(size_t) track].meanRating, mean, 1.0e-12) << track;
        EXPECT_NEAR (results.perTrack[(size_t) track].ratingSpread, std::sqrt (squares / 2.0), 1.0e-12) << track;
        EXPECT_EQ (results.perTrack[(size_t) track].favourites, track == 1 ? 3 : 0) << track;
    }

    EXPECT_EQ (BlindTestResultsView::cellsFor (results, 1), (juce::StringArray{"2. beta.wav", "4.67", "0.58", "3 of 3"}));
    // With 3 tracks over 3 rounds, the same favourite every time happens with chance 3 × (1/3)^3 =
    // 3/27 ≈ 0.111.
    EXPECT_NEAR (results.pValue, 3.0 / 27.0, 1.0e-12);
    EXPECT_EQ (BlindTestResultsView::verdictLine (results), "p = 0.111: could well be chance");

    const auto log = saveLogOf (panel, folder.folder());
    EXPECT_TRUE (BlindTestLog::verify (log)) << "the last line is the digest of the text above";
    EXPECT_TRUE (log.contains ("Kind: Preference\nHost sample rate: 48000 Hz\n"));
    EXPECT_TRUE (log.contains ("Rounds: 3\n"));

    for (int track = 0; track < 3; ++track)
    {
        const auto file = folder.file (trackNames[track]);
        // Each track's log entry carries the file size, a gain of 0.00 dB and the SHA-256 that
        // describeFile gives at a gain factor of 1.
        EXPECT_TRUE (log.contains ("  " + juce::String (track + 1) + ". " + trackNames[track] + "\n     size " + juce::String (file.getSize()) + " bytes, gain 0.00 dB\n     SHA-256 " + BlindTestLog::describeFile (file, {}, 1.0f).sha256 + "\n")) << trackNames[track];
    }

    for (int r = 0; r < 3; ++r)
    {
        const auto& order = rounds[(size_t) r].order;
        EXPECT_TRUE (log.contains ("Round " + juce::String (r + 1) + ", started ")) << r;
        EXPECT_TRUE (log.contains (orderLine (order))) << orderLine (order);

        for (int letter = 0; letter < 3; ++letter)
        {
            const auto track = order[(size_t) letter];
            const auto letterText = juce::String::charToString ((juce::juce_wchar) ('A' + letter));
            // Lines are by letter but state the rating and favourite of the track under that
            // letter, followed by its 1-based number and name.
            EXPECT_TRUE (log.contains ("    " + letterText + ": rating " + juce::String (ratings[r][track]) + (track == 1 ? ", favourite" : "") + " (was track " + juce::String (track + 1) + " (" + trackNames[track] + "))\n"))
                << r << letterText;
        }
    }

    EXPECT_TRUE (log.contains ("  track 2 (beta.wav): mean rating 4.67, spread (standard deviation) 0.58, favourite 3 times\n"));
    EXPECT_TRUE (log.contains ("  p = 0.111: could well be chance\n"));

    clickButton (panel.closeButton);
    EXPECT_FALSE (panel.isVisible());
    // Closing the panel must give back the editor height it had before the test.
    EXPECT_EQ (editor.getHeight(), heightBefore);
    window.tick();
    EXPECT_FALSE (window.lane (0).hidden) << "names show again after the test";
}

TEST (BlindTestWindow, IdentificationTestCountsCorrectMatches)
{
    EditorWindow window;
    const TemporaryFolder folder;
    auto& editor = window.editor();
    auto& panel = editor.blindTestPanel;
    loadThreeTracks (window, folder);
    window.processor().setWaveformsHidden (false);

    editor.handleMainMenuResult (MainMenuItem::blindTest);
    panel.random.setSeed (7);
    startTestUnmatched (panel, panel.identificationButton);
    ASSERT_TRUE (panel.isTestRunning());

    // Rounds 1 and 3 all right; in round 2 letters A and B swapped, so only C is right.
    const auto rounds = runThreeRounds (
        window, [&] (int round, int letter, int track)
        {
                                            auto& row = *panel.answerRows[(size_t) letter];
                                            juce::ignoreUnused (track);

                                            // In round 2, letters A and B each name the other's
                                            // track, so only C is right; 3 + 1 + 3 = 7 of 9
                                            // matches.
                                            if (round == 1 && letter < 2)
                                            {
                                                const auto other = orderOnScreen (window)[(size_t) (1 - letter)];
                                                row.onIdentify (letter, other);
                                                // The button text must show the named track, not the
                                                // true one.
                                                EXPECT_EQ (row.trackButton.getButtonText(), BlindTestAnswerRow::trackLabel (trackNames, other));
                                            }
                                            else
                                            {
                                                row.onIdentify (letter, track);
                                            } },
        "blind-test-identification-round");

    ASSERT_EQ (panel.page, BlindTestPanel::Page::results);
    window.tick();
    window.snapshot ("blind-test-identification-results");

    const auto& results = panel.resultsView.results;
    EXPECT_EQ (results.correctMatches, 7);
    EXPECT_EQ (BlindTestResultsView::countLine (results), "Correct matches: 7 of 9");
    // The page's p-value must equal the statistics function for 3 tracks, 3 rounds and 7 matches.
    EXPECT_DOUBLE_EQ (results.pValue, BlindTestStatistics::identificationPValue (3, 3, 7));

    for (int track = 0; track < 3; ++track)
    {
        // The two tracks swapped in round 2 are right in 2 of 3 rounds and the third in all 3.
        const auto swapped = rounds[1].order[0] == track || rounds[1].order[1] == track;
        EXPECT_EQ (results.perTrack[(size_t) track].identifiedCorrectly, swapped ? 2 : 3) << track;
    }

    const auto log = saveLogOf (panel, folder.folder());
    EXPECT_TRUE (BlindTestLog::verify (log));
    EXPECT_TRUE (log.contains ("Correct matches: 7 of 9\n"));
    window.snapshot ("blind-test-log-saved");
    EXPECT_TRUE (log.contains ("  " + BlindTestResultsView::verdictLine (results) + "\n"));

    const auto& second = rounds[1].order;
    // Letter A named the track under B and was the track under A.
    EXPECT_TRUE (log.contains ("    A: named track " + juce::String (second[1] + 1) + " (" + trackNames[second[1]] + "), wrong, was track " + juce::String (second[0] + 1) + " (" + trackNames[second[0]] + ")\n"));
}

TEST (BlindTestWindow, ATrackWithoutARowStopsTheTestFromStartingWithAReason)
{
    EditorWindow window;
    const TemporaryFolder folder;
    auto& editor = window.editor();
    auto& panel = editor.blindTestPanel;
    loadThreeTracks (window, folder);

    // A track in a slot beyond the three rows could be heard under no letter.
    fillSlot (window.processor(), 5, makeSine (1, 4800, 48000.0, 880.0), "hidden.wav");
    window.tick();

    editor.handleMainMenuResult (MainMenuItem::blindTest);
    startTestUnmatched (panel, panel.preferenceButton);
    EXPECT_FALSE (panel.isTestRunning());
    // A refused start leaves no test object and gives its reason in startReport.
    EXPECT_EQ (panel.test(), nullptr);
    EXPECT_TRUE (panel.startReport.contains ("needs a row of its own")) << panel.startReport;
    window.snapshot ("blind-test-refused");
}

TEST (BlindTestWindow, IdentificationBoxOpensTheListOfTracks)
{
    EditorWindow window;
    const TemporaryFolder folder;
    auto& editor = window.editor();
    auto& panel = editor.blindTestPanel;
    loadThreeTracks (window, folder);

    editor.handleMainMenuResult (MainMenuItem::blindTest);
    startTestUnmatched (panel, panel.identificationButton);
    ASSERT_TRUE (panel.isTestRunning());

    auto& modal = *juce::ModalComponentManager::getInstance();
    const auto before = modal.getNumModalComponents();
    // Clicking the track box must open a modal list, seen as one more modal component.
    clickButton (panel.answerRows[0]->trackButton);
    EXPECT_GT (modal.getNumModalComponents(), before) << "the list of tracks is open";

    juce::PopupMenu::dismissAllActiveMenus();
    // Messages are pumped so the dismissal is handled before the modal count is read again.
    pumpMessages (50);
    EXPECT_EQ (modal.getNumModalComponents(), before);
    EXPECT_FALSE (panel.test()->isCurrentRoundComplete()) << "a dismissed list names nothing";
}

TEST (BlindTestWindow, AbandonedTestLeavesNoTraceAndAnOpenRoundIsNotCounted)
{
    EditorWindow window;
    const TemporaryFolder folder;
    auto& editor = window.editor();
    auto& panel = editor.blindTestPanel;
    loadThreeTracks (window, folder);
    const auto heightBefore = editor.getHeight();

    editor.handleMainMenuResult (MainMenuItem::blindTest);
    startTestUnmatched (panel, panel.preferenceButton);
    ASSERT_TRUE (panel.isTestRunning());
    // Before any round is answered, finish has nothing to show and stays off.
    EXPECT_FALSE (panel.finishButton.isEnabled()) << "nothing to show yet";

    clickButton (panel.abandonButton);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ (panel.test(), nullptr);
    EXPECT_EQ (editor.getHeight(), heightBefore);

    // A kept round and an unfinished one: finishing counts only the first. The strip takes
    // the dark palette like the rest of the window.
    const PaletteGuard palette;
    // The colour mode item switches the window to the dark palette, which the abandon button's
    // outline is checked against.
    editor.handleMainMenuResult (MainMenuItem::colourMode);
    editor.handleMainMenuResult (MainMenuItem::blindTest);
    startTestUnmatched (panel, panel.preferenceButton);
    EXPECT_EQ (panel.abandonButton.outlineColour, darkPalette[Palette::text]);
    window.tick();
    window.snapshot ("blind-test-round-dark");

    // Rating button index 2 gives every letter the third rating, and A is the favourite, so round
    // 1 is complete.
    for (int letter = 0; letter < 3; ++letter)
        clickButton (*panel.answerRows[(size_t) letter]->ratingButtons[2]);

    clickButton (panel.answerRows[0]->favouriteButton);
    clickButton (panel.nextRoundButton);
    // Round 2 has only A rated: next stays off but finish is on, and the results count one round.
    clickButton (*panel.answerRows[0]->ratingButtons[0]);
    EXPECT_TRUE (panel.finishButton.isEnabled());
    EXPECT_FALSE (panel.nextRoundButton.isEnabled());
    clickButton (panel.finishButton);
    EXPECT_EQ (panel.resultsView.results.rounds, 1);

    // A log that cannot be written says so on the page.
    panel.saveFolderForTesting = folder.file ("missing folder");
    clickButton (panel.saveLogButton);
    EXPECT_TRUE (panel.saveReport.startsWith ("The log could not be written")) << panel.saveReport;
}
