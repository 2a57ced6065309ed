// Blind Test rounds on an Insert group's rows, run through the Insert's window under the X
// server, with snapshots.
#include "InsertRig.h"
#include "OpenInsertWindow.h"

#include "blindtest/BlindTestLog.h"
#include "blindtest/BlindTestStatistics.h"
#include "blindtest/SpreadWarning.h"
#include "insertgroup/InsertGroups.h"
#include "insertwindow/InsertEditor.h"
#include "support/ComponentTesting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
constexpr int testGroup = 3;

void press (juce::Button& button)
{
    ASSERT_TRUE (button.isShowing()) << button.getButtonText();
    ASSERT_TRUE (button.isEnabled()) << button.getButtonText();
    button.triggerClick();
    pumpMessages (30);
}

/** The members in the rows as shown, top to bottom. */
std::vector<int> membersByRow (const InsertGroup& group)
{
    std::vector<int> members;

    for (const auto& row : group.rows())
        members.push_back (row.member);

    return members;
}

int playingRow (const InsertGroup& group)
{
    return group.rowOf (group.playingMember());
}

/** The test's track for a member: the members in ascending order are tracks 0, 1, ... */
int trackOf (const InsertRig& rig, int member)
{
    std::vector<int> members;

    for (int i = 0; i < (int) rig.inserts.size(); ++i)
        members.push_back (rig.member (i));

    std::sort (members.begin(), members.end());
    return (int) std::distance (members.begin(), std::find (members.begin(), members.end(), member));
}

/** A row's box right of its letter and the short label "Track A", where a longer name or a
    figure would be drawn: it must hold nothing but its fill. */
bool rowShowsNothingOfItsOwn (InsertEditor& editor, const juce::Image& image, int row)
{
    juce::Rectangle<int> box;

    for (int y = 0; y < editor.getHeight() && box.isEmpty(); ++y)
        if (editor.rowAt ({100, y}) == row)
            box = {150, y + 3, editor.getWidth() - 150 - 24, InsertEditor::rowHeight - 10};

    if (box.isEmpty())
        return false;

    const auto fill = image.getPixelAt (box.getX(), box.getY());

    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (int x = box.getX(); x < box.getRight(); ++x)
            if (image.getPixelAt (x, y) != fill)
                return false;

    return true;
}

std::vector<juce::AudioBuffer<float>> threeSignals (int numSamples)
{
    return {stereoSine (440.0, -9.0, numSamples), stereoSine (660.0, -19.0, numSamples), stereoSine (880.0, -14.0, numSamples)};
}
} // namespace

TEST (InsertBlindTest, IdentificationRoundsInTheWindowGiveTheInstrumentsStatisticsAndLog)
{
    InsertRig rig (3, testGroup, {512});
    // Names long enough to reach into the box a blind row must leave empty.
    rig.nameTrack (0, "Mix bus through the long mastering chain");
    rig.nameTrack (1, "Reference from the last approved master");
    auto& group = rig.group();
    rig.run (threeSignals (96000));
    const TemporaryFolder folder;

    OpenInsertWindow window (*rig.inserts[1]);
    auto& editor = *window.editor;
    auto& panel = editor.blindTestPanel;
    const auto heightBefore = editor.getHeight();
    group.select (rig.member (2));

    press (editor.blindTestButton);
    ASSERT_TRUE (panel.isVisible());
    EXPECT_TRUE (panel.coversWindow());
    saveForInspection (renderComponent (editor), "insert-blind-test-start");

    // The Inserts differ by about 10 LU unmatched: the start warns, as the instrument's does,
    // with the spread measured live, and matches the group first when asked.
    double quietest = 0.0, loudest = -200.0;

    for (const auto& row : group.rows())
    {
        quietest = std::min (quietest, row.loudness);
        loudest = std::max (loudest, row.loudness);
    }

    ASSERT_NEAR (loudest - quietest, 10.0, 0.5);
    panel.random.setSeed (20261214);
    press (panel.identificationButton);
    ASSERT_TRUE (panel.matchWarning.isVisible());
    EXPECT_EQ (panel.matchWarning.text, SpreadWarning::describe (loudest - quietest));
    press (panel.matchWarning.matchFirstButton);
    ASSERT_TRUE (panel.isTestRunning());
    EXPECT_TRUE (group.isMatched());
    EXPECT_TRUE (group.isBlind());
    EXPECT_FALSE (panel.coversWindow());
    for (int y = panel.getY(); y < editor.getHeight(); ++y)
        ASSERT_LT (editor.rowAt ({100, y}), 0) << "the strip is below the rows, which stay in reach";

    // A running test keeps the rows and the match as they are.
    const auto rowsOfRound = membersByRow (group);
    press (editor.shuffleButton);
    press (editor.blindButton);
    press (editor.matchButton);
    EXPECT_EQ (membersByRow (group), rowsOfRound);
    EXPECT_TRUE (group.isBlind());
    EXPECT_TRUE (group.isMatched());
    EXPECT_TRUE (editor.notes().joinIntoString ("\n").contains ("Match LUFS stays as the blind test began until it ends."));

    // Rounds 1 and 3 all right; in round 2 letters A and B are swapped, so only C is right.
    std::vector<std::vector<int>> orders;
    auto keptRow = playingRow (group);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round + 1));
        editor.refresh();
        const auto members = membersByRow (group);
        ASSERT_EQ (members.size(), 3u);
        EXPECT_EQ (playingRow (group), keptRow) << "the playing row keeps its place";

        if (! orders.empty())
        {
            EXPECT_NE (members, orders.back()) << "every round is shuffled afresh";
        }

        orders.push_back (members);

        const auto image = renderComponent (editor);

        if (round == 0)
            saveForInspection (image, "insert-blind-test-round");

        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE (rowShowsNothingOfItsOwn (editor, image, row)) << "row " << row << " shows a name or a figure";

        // The keys switch between the letters, and each row plays the Insert it stands for.
        EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('1' + round)));
        EXPECT_EQ (group.playingMember(), members[(size_t) round]);
        const auto outputs = rig.run (threeSignals (24000));

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (outputs[(size_t) i].getMagnitude (0, 23000, 1000) > 0.0f, rig.member (i) == members[(size_t) round]) << i;

        keptRow = playingRow (group);
        EXPECT_FALSE (panel.nextRoundButton.isEnabled());

        for (int letter = 0; letter < 3; ++letter)
        {
            const auto shownLetter = round == 1 && letter < 2 ? 1 - letter : letter;
            panel.answerRows[(size_t) letter]->onIdentify (letter, trackOf (rig, members[(size_t) shownLetter]));
        }

        EXPECT_TRUE (panel.nextRoundButton.isEnabled());
        press (round < 2 ? panel.nextRoundButton : panel.finishButton);
    }

    ASSERT_EQ (panel.page, BlindTestPanel::Page::results);
    editor.refresh();
    saveForInspection (renderComponent (editor), "insert-blind-test-results");

    // Three rounds of three with seven right: (3 + 3 + 3) or (3 + 3 + 1) fixed points, 10 of
    // the 216 equally likely outcomes of guessing.
    const auto& results = panel.resultsView.results;
    EXPECT_EQ (results.correctMatches, 7);
    EXPECT_EQ (BlindTestResultsView::countLine (results), "Correct matches: 7 of 9");
    EXPECT_DOUBLE_EQ (results.pValue, BlindTestStatistics::identificationPValue (3, 3, 7));
    EXPECT_NEAR (results.pValue, 10.0 / 216.0, 1.0e-12);
    EXPECT_EQ (BlindTestResultsView::cellsFor (results, trackOf (rig, rig.member (0)))[0],
               juce::String (trackOf (rig, rig.member (0)) + 1) + ". Mix bus through the long mastering chain");

    panel.saveFolderForTesting = folder.folder();
    press (panel.saveLogButton);
    ASSERT_TRUE (panel.savedLog.existsAsFile()) << panel.saveReport;
    EXPECT_EQ (panel.savedLog.getParentDirectory(), folder.folder());
    const auto log = panel.savedLog.loadFileAsString();
    EXPECT_TRUE (BlindTestLog::verify (log));
    EXPECT_TRUE (log.contains ("Kind: Identification\nHost sample rate: 48000 Hz\nLoudness matching at the start: applied\nRounds: 3\n")) << log;

    for (int i = 0; i < 3; ++i)
    {
        const auto member = rig.member (i);
        const auto name = group.rows()[(size_t) group.rowOf (member)].name;
        EXPECT_TRUE (log.contains ("  " + juce::String (trackOf (rig, member) + 1) + ". " + name + "\n     live input of a Quenlar Insert, gain " + juce::String (group.gainDbOf (member), 2) + " dB\n"))
            << name << "\n"
            << log;
    }

    const auto label = [&rig, &group] (int member)
    { return "track " + juce::String (trackOf (rig, member) + 1) + " (" + group.rows()[(size_t) group.rowOf (member)].name + ")"; };

    EXPECT_TRUE (log.contains ("  Order: A = " + label (orders[1][0]) + ", B = " + label (orders[1][1]) + ", C = " + label (orders[1][2]) + "\n")) << log;
    EXPECT_TRUE (log.contains ("    A: named " + label (orders[1][1]) + ", wrong, was " + label (orders[1][0]) + "\n")) << log;
    EXPECT_TRUE (log.contains ("Correct matches: 7 of 9\n"));

    // Closing the results puts the rows back as they were: not blind, the playing row kept.
    const auto rowAtEnd = playingRow (group);
    press (panel.closeButton);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (group.isBlind());
    EXPECT_EQ (playingRow (group), rowAtEnd);
    EXPECT_EQ (editor.getHeight(), heightBefore);
    EXPECT_FALSE (editor.notes().joinIntoString ("\n").contains ("blind test")) << "the refusal went with the test";
    EXPECT_EQ (InsertGroups::blindTestOf (testGroup).test(), nullptr);
}

TEST (InsertBlindTest, EveryWindowOfTheGroupShowsTheOneTestAndItsPreferenceStatistics)
{
    InsertRig rig (2, testGroup, {256});
    auto& group = rig.group();
    juce::Random random (5);
    group.setBlind (true, random);
    const auto rowsBefore = membersByRow (group);

    OpenInsertWindow first (*rig.inserts[0]);
    auto& firstPanel = first.editor->blindTestPanel;
    press (first.editor->blindTestButton);
    firstPanel.random.setSeed (99);
    press (firstPanel.preferenceButton);
    ASSERT_TRUE (firstPanel.isTestRunning());

    // The other Insert's window, opened mid-test, shows the running round; answers given in
    // either window show in both.
    OpenInsertWindow second (*rig.inserts[1]);
    auto& secondPanel = second.editor->blindTestPanel;
    ASSERT_TRUE (secondPanel.isVisible());
    EXPECT_EQ (secondPanel.page, BlindTestPanel::Page::answering);

    // Letter A is rated 4 and is the favourite, letter B is rated 5, in both rounds, whichever
    // Insert is under them.
    std::vector<std::vector<int>> orders;

    for (int round = 0; round < 2; ++round)
    {
        first.editor->refresh();
        second.editor->refresh();
        orders.push_back (membersByRow (group));
        auto& panel = round == 0 ? secondPanel : firstPanel;
        auto& other = round == 0 ? *first.editor : *second.editor;

        for (int letter = 0; letter < 2; ++letter)
            press (*panel.answerRows[(size_t) letter]->ratingButtons[(size_t) (3 + letter)]);

        press (panel.answerRows[0]->favouriteButton);
        other.refresh();
        ASSERT_TRUE (other.blindTestPanel.nextRoundButton.isEnabled()) << "round " << round + 1 << " answered in the other window";
        press (round == 0 ? panel.nextRoundButton : panel.finishButton);
    }

    second.editor->refresh();
    ASSERT_EQ (firstPanel.page, BlindTestPanel::Page::results);
    ASSERT_EQ (secondPanel.page, BlindTestPanel::Page::results);

    const auto& results = secondPanel.resultsView.results;
    EXPECT_EQ (results.rounds, 2);

    for (int i = 0; i < 2; ++i)
    {
        const auto member = rig.member (i);
        const auto timesUnderA = (int) std::count_if (orders.begin(), orders.end(), [member] (const auto& order)
                                                      { return order[0] == member; });
        const auto& track = results.perTrack[(size_t) trackOf (rig, member)];
        EXPECT_EQ (track.favourites, timesUnderA) << i;
        EXPECT_DOUBLE_EQ (track.meanRating, (4.0 * timesUnderA + 5.0 * (2 - timesUnderA)) / 2.0) << i;
    }

    // One Insert favoured twice is as likely as not by chance; once each is certain.
    const auto twice = orders[0][0] == orders[1][0];
    EXPECT_EQ (results.mostFavourites, twice ? 2 : 1);
    EXPECT_DOUBLE_EQ (results.pValue, BlindTestStatistics::favouritePValue (2, 2, results.mostFavourites));
    EXPECT_DOUBLE_EQ (results.pValue, twice ? 0.5 : 1.0);
    saveForInspection (renderComponent (*second.editor), "insert-blind-test-preference-results-in-the-other-window");

    // Closed in one window, the test is gone from the other, and the rows are as before it.
    press (firstPanel.closeButton);
    second.editor->refresh();
    EXPECT_FALSE (secondPanel.isVisible());
    EXPECT_TRUE (group.isBlind());
    EXPECT_EQ (membersByRow (group), rowsBefore);
}

TEST (InsertBlindTest, AnInsertLeavingOrJoiningOrRowsMovedEndTheTestWithAReason)
{
    enum class Change
    {
        leave,
        join,
        moveRows
    };

    struct Case
    {
        const char* name;
        Change change;
        int completeRounds;
        BlindTestPanel::Page page;
        const char* reason;
        int membersAfter;
    };

    const Case cases[] = {
        {"insert-blind-test-member-left", Change::leave, 0, BlindTestPanel::Page::start, "An Insert left the group", 2},
        {"insert-blind-test-member-left-after-a-round", Change::leave, 1, BlindTestPanel::Page::results, "An Insert left the group", 2},
        {"insert-blind-test-member-joined", Change::join, 0, BlindTestPanel::Page::start, "An Insert joined the group", 4},
        // The host restoring an Insert's saved blind row in the middle of a round.
        {"insert-blind-test-rows-moved", Change::moveRows, 0, BlindTestPanel::Page::start, "The rows changed outside the test", 3},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        InsertRig rig (3, testGroup, {256});
        auto& group = rig.group();
        OpenInsertWindow window (*rig.inserts[0]);
        auto& editor = *window.editor;
        auto& panel = editor.blindTestPanel;

        press (editor.blindTestButton);
        press (panel.identificationButton);
        ASSERT_TRUE (panel.isTestRunning());

        // Each letter named as the track of the same number: right where the shuffle put it so.
        int rightInFirstRound = 0;

        for (int round = 0; round < c.completeRounds; ++round)
        {
            const auto members = membersByRow (group);

            for (int letter = 0; letter < 3; ++letter)
            {
                panel.answerRows[(size_t) letter]->onIdentify (letter, letter);
                rightInFirstRound += trackOf (rig, members[(size_t) letter]) == letter ? 1 : 0;
            }

            press (panel.nextRoundButton);
        }

        // Half a round answered when the group changes.
        panel.answerRows[0]->onIdentify (0, 1);
        std::unique_ptr<QuenlarInsertProcessor> newcomer;

        if (c.change == Change::leave)
            rig.inserts.pop_back();
        else if (c.change == Change::join)
            (newcomer = std::make_unique<QuenlarInsertProcessor>())->chooseGroup (testGroup);
        else
            group.moveToRow (membersByRow (group)[0], 2);

        // Answering on before the window has looked changes nothing and labels nothing.
        panel.answerRows[1]->onIdentify (1, 0);
        editor.refresh();
        pumpMessages (30);

        EXPECT_FALSE (panel.isTestRunning());
        EXPECT_TRUE (panel.isVisible());
        EXPECT_EQ (panel.page, c.page);
        EXPECT_TRUE (panel.startReport.contains (c.reason)) << panel.startReport;
        saveForInspection (renderComponent (editor), c.name);

        if (c.page == BlindTestPanel::Page::results)
        {
            EXPECT_EQ (panel.resultsView.results.rounds, 1);
            EXPECT_EQ (panel.resultsView.results.correctMatches, rightInFirstRound);
            EXPECT_TRUE (group.isBlind()) << "the last round's rows stay until the results are closed";
            press (panel.closeButton);
        }

        EXPECT_FALSE (group.isBlind()) << "the rows are back as they were before the test";
        EXPECT_EQ ((int) group.rows().size(), c.membersAfter);

        // A new test starts with the group as it is now.
        if (! panel.isVisible())
            press (editor.blindTestButton);

        press (panel.preferenceButton);
        EXPECT_TRUE (panel.isTestRunning());
        EXPECT_EQ (panel.test()->getNumTracks(), c.membersAfter);
        press (panel.abandonButton);
    }
}
