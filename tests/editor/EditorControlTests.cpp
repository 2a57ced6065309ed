/*
 * Tests that drive the plugin editor through an EditorWindow harness, which owns a processor and
 * its editor and can click, drag, hover, tick and take snapshots. They check adding and removing
 * track rows, the track-count and level text fields, the match, blind, shuffle and transport
 * buttons, the stored help texts and the refresh timer. The helpers in the anonymous namespace
 * load sine tracks into slots, feed characters to a text field and set up an applied match through
 * ProcessorTestAccess. Each test, and each case inside a loop, builds a fresh window, so no state
 * carries from one check to the next.
 */
#include "EditorWindow.h"

#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

namespace
{
// Passed to window.click to make it a shift-click, which the Add Track button treats as removing a
// row.
const juce::ModifierKeys shift{juce::ModifierKeys::shiftModifier};

// Loads a two-channel sine into each listed slot, named "track<slot>.wav". The length grows with
// the slot index: slot 0 gets 4800 samples and slot 1 gets 9600, so the loaded tracks differ.
void fillTracks (QuenlarAudioProcessor& processor, std::initializer_list<int> slots)
{
    // An empty list loads nothing, which lets the case tables below ask for no loaded slots.
    for (int slot : slots)
        fillSlot (processor, slot, makeSine (2, 4800 * (slot + 1), 48000.0, 440.0, 0.5f),
                  "track" + juce::String (slot) + ".wav");
}

// Sends each character as its own key press with no modifiers, so the field's per-key filtering
// runs as it would for real typing.
void type (juce::TextEditor& field, const juce::String& text)
{
    for (auto character : text)
        field.keyPressed (juce::KeyPress ((int) character, {}, character));
}

// The field reports Return and Escape through the message loop.
void pressReturn (juce::TextEditor& field)
{
    // The key press is delivered directly to the field, so the editor only reacts once the message
    // loop has run.
    field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pumpMessages (10);
}

// Escape is pumped the same way as Return, so tests can check that the field has closed right
// after this call.
void pressEscape (juce::TextEditor& field)
{
    field.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pumpMessages (10);
}

/** A finished match at -14.2 LUFS, applied with the output at its ceiling. */
void applyMatchAt (QuenlarAudioProcessor& processor, double loudness)
{
    // Sets the matched loudness, which later tests read as the ceiling for the output level.
    ProcessorTestAccess::setMatchedLoudness (processor, loudness);
    // A makeup gain of 1.0 means the applied output starts at unity, so
    // EscapeKeepsThePreviousLevel can expect an output gain of exactly 1.0.
    ProcessorTestAccess::setMatchMakeupGain (processor, 1.0f);
    processor.applyMatch();
}
} // namespace

//==============================================================================
TEST (AddTrack, ClickAddsARowAndGrowsTheWindow)
{
    // Each test owns its window, so the processor and editor are torn down at the end of the test.
    EditorWindow window;
    auto& processor = window.processor();
    fillTracks (processor, {0, 1});
    // Applying a match before adding a row lets the checks below confirm that a new empty row
    // leaves both the applied and the ready flags set.
    applyMatchAt (processor, -14.2);
    ProcessorTestAccess::setMatchReady (processor, true);

    // A plain click with no modifiers adds a row.
    window.click (window.centreOf (window.editor().addTrackButton));

    EXPECT_EQ (window.editor().lanes.size(), 3u);
    // The editor grows from 240 pixels with two rows to 269 with three.
    EXPECT_EQ (window.editor().getHeight(), 269);
    EXPECT_TRUE (processor.matchApplied());
    EXPECT_TRUE (processor.matchReady());
    // With three rows the button sits below the last row: 99 + 3 * 40 + 7 = 226.
    EXPECT_EQ (window.editor().addTrackButton.getY(), 99 + 3 * 40 + 7);
}

TEST (AddTrack, ShiftClickRemovesAnEmptyLastRowAndShrinksTheWindow)
{
    EditorWindow window;
    // setTrackCount also resizes the editor, as the ASSERT on the height of 269 confirms before
    // the click.
    window.editor().setTrackCount (3);
    ASSERT_EQ (window.editor().getHeight(), 269);

    window.click (window.centreOf (window.editor().addTrackButton), shift);

    EXPECT_EQ (window.editor().lanes.size(), 2u);
    EXPECT_EQ (window.editor().getHeight(), 240);
    // A successful removal does not flash the button; only refusals do, as the next test shows.
    EXPECT_EQ (window.editor().addTrackButton.flashCountdown, 0);
}

TEST (AddTrack, ShiftClickRefusalsFlashGrey)
{
    struct Case
    {
        // Row count the editor is set to before the shift-click.
        int rows;
        // Slots to load before clicking; in the three-row case slot 2 is the last row, so that row
        // holds a track.
        std::initializer_list<int> loadedSlots;
    };

    // Two rows are the minimum; a last row that holds a track is never removed this way.
    const Case cases[] = {{2, {}}, {3, {2}}};

    // Both cases expect the same refusal: the row count is unchanged, the button flashes grey for
    // four ticks, and the rendered centre pixel is grey.
    for (const auto& c : cases)
    {
        EditorWindow window;
        window.editor().setTrackCount (c.rows);
        fillTracks (window.processor(), c.loadedSlots);

        auto& button = window.editor().addTrackButton;
        window.click (window.centreOf (button), shift);

        EXPECT_EQ (window.editor().lanes.size(), (size_t) c.rows);
        EXPECT_EQ (button.flashCountdown, 4);
        EXPECT_EQ (button.flashColour, juce::Colour (0xff9a9a9a));

        // The snapshot name includes the row count, so each case writes its own image.
        const auto image = window.snapshot ("editor-add-track-refused-" + juce::String (c.rows));
        // Reads the rendered image as well as the flash fields, which confirms the grey is
        // actually drawn and not only stored.
        EXPECT_EQ (pixelAt (image, button.getBounds().getCentre()), juce::Colour (0xff9a9a9a));
    }
}

// The text area's centre is captured at nine rows, then one click takes the editor to the ten-row
// maximum. A click on the old "+" spot must no longer open the count field.
TEST (AddTrack, ClickWhereThePlusWasDoesNothingAtTenRows)
{
    EditorWindow window;
    auto& editor = window.editor();
    editor.setTrackCount (9);
    // Captured before the click, because adding a row moves the text area down.
    const auto plus = editor.addTrackTextArea.getCentre();
    window.click (window.centreOf (editor.addTrackButton));
    ASSERT_EQ (editor.lanes.size(), 10u);

    window.click (plus);
    EXPECT_FALSE (editor.trackCountField.isVisible());
}

//==============================================================================
TEST (TrackCountField, OpensOnThePlusWithTheRowCount)
{
    EditorWindow window;
    auto& editor = window.editor();
    // Clicks in editor coordinates on the "+" text area rather than on the button centre, which
    // would add a row instead.
    window.click (editor.addTrackTextArea.getCentre());

    ASSERT_TRUE (editor.trackCountField.isVisible());
    // The field takes exactly the text area's bounds, so it covers the "+".
    EXPECT_EQ (editor.trackCountField.getBounds(), editor.addTrackTextArea);
    EXPECT_EQ (editor.trackCountField.getText(), "2");
    // The whole current count is selected, so typing a digit replaces it.
    EXPECT_EQ (editor.trackCountField.getHighlightedText(), "2");
    window.snapshot ("editor-track-count-open");
}

TEST (TrackCountField, OneClickOpensItEvenWhenTheClickAlsoActivatesTheWindow)
{
    EditorWindow window;
    auto& editor = window.editor();
    // The window's native peer, used below to fake focus loss and focus gain from the window
    // system.
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);

    // A click on an inactive window also activates it, and the window system hands the
    // focus away from the window and back while the field is already open. The field must
    // still be open, focused and taking digits afterwards.
    window.click (editor.addTrackTextArea.getCentre());
    ASSERT_TRUE (editor.trackCountField.isVisible());
    // The checks after each pump show that neither the loss nor the regain of focus closes the
    // field.
    peer->handleFocusLoss();
    pumpMessages (20);
    EXPECT_TRUE (editor.trackCountField.isVisible()) << "the window lost the focus as a whole";

    peer->handleFocusGain();
    pumpMessages (20);
    EXPECT_TRUE (editor.trackCountField.isVisible());
    EXPECT_TRUE (editor.trackCountField.hasKeyboardFocus (false));

    // Backspace deletes the selected "2", so typing "4" gives exactly "4" and Return sets four
    // rows.
    editor.trackCountField.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    type (editor.trackCountField, "4");
    pressReturn (editor.trackCountField);
    EXPECT_EQ (editor.lanes.size(), 4u);
}

TEST (TrackCountField, EntriesAreClampedToTwoToTen)
{
    // Each pair is an entry and the row count it should give: "1" is raised to 2, "12" and "99"
    // are cut to 10, and "5" is taken as typed.
    const std::pair<const char*, size_t> cases[] = {{"1", 2}, {"12", 10}, {"99", 10}, {"5", 5}};

    for (const auto& [entry, rows] : cases)
    {
        EditorWindow window;
        auto& editor = window.editor();
        window.click (editor.addTrackTextArea.getCentre());
        type (editor.trackCountField, entry);
        pressReturn (editor.trackCountField);

        EXPECT_FALSE (editor.trackCountField.isVisible()) << entry;
        EXPECT_EQ (editor.lanes.size(), rows) << entry;
        // After every commit the editor's height matches the height it asks for at the new row
        // count.
        EXPECT_EQ (editor.getHeight(), editor.preferredHeight()) << entry;
    }
}

TEST (TrackCountField, AnEmptyEntryChangesNothing)
{
    EditorWindow window;
    auto& editor = window.editor();
    editor.setTrackCount (4);
    window.click (editor.addTrackTextArea.getCentre());
    // Backspace removes the selected count and leaves the field empty.
    editor.trackCountField.keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    ASSERT_TRUE (editor.trackCountField.isEmpty());
    // Return on an empty field closes it without applying any count, so the four rows stay.
    pressReturn (editor.trackCountField);

    EXPECT_FALSE (editor.trackCountField.isVisible());
    EXPECT_EQ (editor.lanes.size(), 4u);
}

TEST (TrackCountField, AThirdDigitCannotBeTyped)
{
    EditorWindow window;
    auto& editor = window.editor();
    window.click (editor.addTrackTextArea.getCentre());
    // The letter is dropped and the third digit is refused: "4a7" gives "47", and the later "3" is
    // refused as well.
    type (editor.trackCountField, "4a7");
    type (editor.trackCountField, "3");

    EXPECT_EQ (editor.trackCountField.getText(), "47");
}

TEST (TrackCountField, EscapeKeepsTheRows)
{
    EditorWindow window;
    auto& editor = window.editor();
    window.click (editor.addTrackTextArea.getCentre());
    type (editor.trackCountField, "7");
    // Escape discards the typed "7" and closes the field.
    pressEscape (editor.trackCountField);

    EXPECT_FALSE (editor.trackCountField.isVisible());
    EXPECT_EQ (editor.lanes.size(), 2u);
}

TEST (TrackCountField, FewerRowsRemoveTheirTracksAndReselect)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    editor.setTrackCount (4);
    // Loads slot 1 and slot 3, the fourth row, so shrinking to two rows removes a loaded track.
    fillTracks (processor, {1, 3});
    processor.setTargetSlot (3);
    processor.startPlayback();
    applyMatchAt (processor, -14.2);

    // Calls setTrackCount directly instead of going through the field. The checks below show that
    // cutting rows unloads their tracks, stops playback, moves the target from slot 3 to the
    // loaded slot 1, clears the applied match and shrinks the editor back to 240.
    editor.setTrackCount (2);

    EXPECT_EQ (editor.lanes.size(), 2u);
    EXPECT_FALSE (ProcessorTestAccess::slot (processor, 3).loaded);
    EXPECT_TRUE (ProcessorTestAccess::slot (processor, 1).loaded);
    EXPECT_FALSE (processor.playing());
    EXPECT_EQ (processor.targetSlot(), 1);
    EXPECT_FALSE (processor.matchApplied());
    EXPECT_EQ (editor.getHeight(), 240);
}

//==============================================================================
TEST (LevelField, OneClickEditsTheLevelAsItStandsBesideItsLabel)
{
    EditorWindow window;
    fillTracks (window.processor(), {0, 1});
    applyMatchAt (window.processor(), -14.2);
    // Sets the level below the -14.2 ceiling, so the field shows a value of its own and not the
    // matched loudness.
    window.processor().setOutputLevel (-20.5);
    auto& editor = window.editor();

    window.click (editor.levelArea.getCentre());

    // The value is there, selected, so that typing replaces it and Return keeps it.
    ASSERT_TRUE (editor.levelField.isVisible());
    EXPECT_EQ (editor.levelField.getText(), "-20.50");
    // "-20.50" is six characters, so the range 0 to 6 covers the whole value.
    EXPECT_EQ (editor.levelField.getHighlightedRegion(), juce::Range<int> (0, 6));
    EXPECT_TRUE (editor.levelField.hasKeyboardFocus (false));

    // The "LUFS" label, drawn right-aligned against the gap before the Match LUFS box,
    // stays in sight beside the open field.
    const auto labelRight = editor.matchButton.getX() - editor.scaled (24);
    EXPECT_GE (editor.levelField.getX(), labelRight);
    EXPECT_EQ (editor.levelField.getRight(), editor.levelArea.getRight());
    window.snapshot ("level-field-open");

    pressReturn (editor.levelField);
    // Return without typing keeps -20.50, which is within range, so no status message appears.
    EXPECT_EQ (juce::String (editor.displayedLevel(), 2), "-20.50");
    EXPECT_FALSE (editor.statusOverlay.isVisible());
}

TEST (LevelField, ItsHelpTextGivesTheRange)
{
    EditorWindow window;
    fillTracks (window.processor(), {0, 1});
    applyMatchAt (window.processor(), -14.2);
    auto& editor = window.editor();

    // Hovers over the level area and advances the editor 31 ticks so the help text has time to
    // appear before it is read.
    window.moveMouseTo (editor.levelArea.getCentre());
    window.tick (31);

    EXPECT_TRUE (editor.infoOverlay.helpText.startsWith ("Output Level:")) << editor.infoOverlay.helpText;
    // The help text gives the ceiling, which is the matched loudness set above, formatted to two
    // decimals.
    EXPECT_TRUE (editor.infoOverlay.helpText.contains ("up to -14.20 LUFS")) << editor.infoOverlay.helpText;
}

TEST (LevelField, WithoutAMatchTheLevelIsNotInteractive)
{
    EditorWindow window;
    fillTracks (window.processor(), {0, 1});
    // The tracks are loaded but no match is applied, so a click on the level area opens nothing.
    window.click (window.editor().levelArea.getCentre());
    EXPECT_FALSE (window.editor().levelField.isVisible());
}

TEST (LevelField, CommitsTheTypedLevelUpToTheCeiling)
{
    // Below the matched loudness the value is taken; above it the ceiling holds, and the
    // status box says so with the range; text that is no number asks for 0 LUFS, which the
    // ceiling also turns into the matched loudness.
    struct Case
    {
        // Text typed into the field while its previous value is selected, so the entry replaces
        // that value.
        const char* entry;
        // Level the editor should show after Return, compared to two decimals.
        double shown;
        // Whether the status box should show the range message. This happens only when the entry
        // was cut to the ceiling.
        bool saysRange;
    };

    // "5" and "-" both end above the -14.2 ceiling and are cut to it, so both show the message.
    // "-14.2" lands exactly on the ceiling, so it is taken with no message.
    const Case cases[] = {{"-20", -20.0, false}, {"5", -14.2, true}, {"-", -14.2, true}, {"-30.5", -30.5, false}, {"-14.2", -14.2, false}};

    for (const auto& [entry, shown, saysRange] : cases)
    {
        EditorWindow window;
        fillTracks (window.processor(), {0, 1});
        applyMatchAt (window.processor(), -14.2);
        auto& editor = window.editor();

        window.click (editor.levelArea.getCentre());
        type (editor.levelField, entry);
        pressReturn (editor.levelField);

        EXPECT_FALSE (editor.levelField.isVisible()) << entry;
        EXPECT_EQ (juce::String (editor.displayedLevel(), 2), juce::String (shown, 2)) << entry;
        EXPECT_EQ (editor.statusOverlay.isVisible(), saysRange) << entry;
        EXPECT_EQ (editor.statusOverlay.shownText(),
                   saysRange ? juce::String ("Level set to -14.20 LUFS: it goes up to -14.20 LUFS") : juce::String())
            << entry;

        // Only the "5" case writes a snapshot, so the out-of-range image is written once.
        if (saysRange && juce::String (entry) == "5")
            window.snapshot ("level-out-of-range");
    }
}

TEST (LevelField, EscapeKeepsThePreviousLevelAndFocusLossCommits)
{
    EditorWindow window;
    auto& processor = window.processor();
    fillTracks (processor, {0, 1});
    applyMatchAt (processor, -14.2);
    auto& editor = window.editor();

    window.click (editor.levelArea.getCentre());
    type (editor.levelField, "-30");
    // Escape drops "-30", so the output gain stays at the unity set by applyMatchAt.
    pressEscape (editor.levelField);
    EXPECT_FALSE (editor.levelField.isVisible());
    EXPECT_FLOAT_EQ (processor.outputGain(), 1.0f);

    // A click elsewhere in the window takes the focus, which commits the entry.
    window.click (editor.levelArea.getCentre());
    type (editor.levelField, "-24");
    // This point is outside the level area; the click takes the focus away from the field.
    window.click ({300, 20});
    pumpMessages (10);
    EXPECT_FALSE (editor.levelField.isVisible());
    EXPECT_EQ (juce::String (editor.displayedLevel(), 2), "-24.00");

    // Losing the focus once more after the field closed changes nothing.
    processor.setOutputLevel (-18.0);
    // Calls the handler directly on the closed field. The -18 level set just before must survive,
    // which shows the handler commits nothing once the field is closed.
    editor.levelField.onFocusLost();
    EXPECT_EQ (juce::String (editor.displayedLevel(), 2), "-18.00");
}

TEST (LevelField, DraggingStepsOneUnitPerTwentyPixels)
{
    struct Case
    {
        // Level set on the processor before the drag.
        double start;
        // Upward drag distance in pixels; a negative value drags downward.
        int pixelsUp;
        // Level expected after the drag, checked to within 1e-4.
        double expected;
    };

    // 40 pixels up add 2.0 until the ceiling at the matched loudness; even one pixel snaps
    // the value to a tenth; downwards there is no floor.
    const Case cases[] = {{-20.0, 40, -18.0}, {-15.0, 40, -14.2}, {-20.04, 1, -20.0}, {-20.0, -60, -23.0}, {-20.0, 7, -19.7}};

    for (const auto& c : cases)
    {
        EditorWindow window;
        auto& processor = window.processor();
        fillTracks (processor, {0, 1});
        applyMatchAt (processor, -14.2);
        processor.setOutputLevel (c.start);
        auto& editor = window.editor();

        const auto from = editor.levelArea.getCentre();
        // The drag passes through a halfway point before ending at the full distance.
        window.drag (from, {from.translated (0, -c.pixelsUp / 2), from.translated (0, -c.pixelsUp)});

        EXPECT_NEAR (editor.displayedLevel(), c.expected, 1.0e-4) << c.start << " " << c.pixelsUp;
        EXPECT_FALSE (editor.levelDragging);
        // A move of two pixels or less counts as a click, so it opens the field; longer moves only
        // drag.
        EXPECT_EQ (editor.levelField.isVisible(), std::abs (c.pixelsUp) <= 2) << c.pixelsUp;
    }
}

//==============================================================================
TEST (MatchButton, FewerThanTwoTracksDoNothing)
{
    EditorWindow window;
    // With one track loaded, Match starts nothing and shows no status.
    fillTracks (window.processor(), {0});
    window.click (window.centreOf (window.editor().matchButton));
    EXPECT_FALSE (window.editor().statusOverlay.isVisible());
    EXPECT_FALSE (window.processor().matchApplied());
}

TEST (MatchButton, StartsTheJobAndShowsTheStatusBoxAtOnce)
{
    EditorWindow window;
    fillTracks (window.processor(), {0, 1});
    window.click (window.centreOf (window.editor().matchButton));
    EXPECT_TRUE (window.editor().statusOverlay.isVisible());
    // The status box is held for nine ticks once a match job starts.
    EXPECT_EQ (window.editor().statusHoldTicks, 9);
    // Stops the analysis the click started, so no job is still running when the window is torn
    // down.
    window.processor().stopAnalysis();
}

TEST (MatchButton, AppliesAReadyMatchAndASecondPressResetsIt)
{
    EditorWindow window;
    auto& processor = window.processor();
    fillTracks (processor, {0, 1});
    ProcessorTestAccess::setMatchedLoudness (processor, -14.2);
    // -6 dB for slot 1 gives a linear gain of 10^(-6/20), about 0.501187, which the check after
    // the click expects.
    ProcessorTestAccess::slot (processor, 1).matchGainDb = -6.0;
    // Marks the match as ready, so the click applies it instead of starting a new analysis.
    ProcessorTestAccess::setMatchReady (processor, true);
    const auto& match = window.editor().matchButton;

    window.click (window.centreOf (window.editor().matchButton));
    EXPECT_TRUE (processor.matchApplied());
    EXPECT_NEAR (processor.trackGain (1), 0.501187f, 1.0e-5f);
    EXPECT_FALSE (window.editor().statusOverlay.isVisible());
    // The toggle state is only checked after a tick, when the editor reads the processor's match
    // state.
    window.tick();
    EXPECT_TRUE (match.getToggleState());

    // A second press clears the applied match and returns the track gain to unity.
    window.click (window.centreOf (window.editor().matchButton));
    EXPECT_FALSE (processor.matchApplied());
    EXPECT_FLOAT_EQ (processor.trackGain (1), 1.0f);
}

//==============================================================================
TEST (BlindButton, HidesAndShufflesWithTwoTracksOnly)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    // Loads one track only, so the first click is expected to do nothing.
    fillTracks (processor, {0});

    window.click (window.centreOf (editor.blindButton));
    EXPECT_FALSE (processor.blindMode());
    EXPECT_TRUE (processor.getBlindState().getRowOrder().empty());

    fillTracks (processor, {1});
    window.click (window.centreOf (editor.blindButton));
    EXPECT_TRUE (processor.blindMode());
    // The row order has ten entries even though only two tracks are loaded.
    EXPECT_EQ (processor.getBlindState().getRowOrder().size(), 10u);
    // The tick lets the button and lanes show blind mode before they are checked.
    window.tick();
    EXPECT_TRUE (editor.blindButton.getToggleState());
    EXPECT_TRUE (window.lane (0).hidden);
    window.snapshot ("editor-blind");

    // Switching off keeps the shuffled rows, now with their names shown.
    const auto order = processor.getBlindState().getRowOrder();
    window.click (window.centreOf (editor.blindButton));
    EXPECT_FALSE (processor.blindMode());
    // Blind mode turns off, but the row order stays exactly as it was shuffled.
    EXPECT_EQ (processor.getBlindState().getRowOrder(), order);
}

TEST (ShuffleButton, FlashesAndShufflesWithTwoTracksOnly)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    fillTracks (processor, {0});

    window.click (window.centreOf (editor.shuffleButton));
    // With one track the button neither flashes nor shuffles.
    EXPECT_EQ (editor.shuffleButton.flashCountdown, 0);
    EXPECT_TRUE (processor.getBlindState().getRowOrder().empty());

    fillTracks (processor, {1});
    window.click (window.centreOf (editor.shuffleButton));
    EXPECT_EQ (editor.shuffleButton.flashCountdown, 4);
    // A successful shuffle flashes in a palette colour, not the grey used for refusals.
    EXPECT_EQ (editor.shuffleButton.flashColour, lightPalette[14]);
    EXPECT_EQ (processor.getBlindState().getRowOrder().size(), 10u);
}

//==============================================================================
TEST (Transport, PlayStopAndDoubleClickReturnToStart)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    fillTracks (processor, {0, 1});
    // A cue at sample 1000 makes the play position checkable right after the play click.
    processor.setCuePosition (1000);

    window.click (window.centreOf (editor.playButton));
    EXPECT_TRUE (processor.playing());
    // Playback starts at the cue, not at zero.
    EXPECT_EQ (processor.position(), 1000);

    window.click (window.centreOf (editor.stopButton));
    EXPECT_FALSE (processor.playing());
    // Stop keeps the cue.
    EXPECT_TRUE (processor.cueSet());

    // A double click: its two clicks stop, and the double click returns to the start.
    window.click (window.centreOf (editor.stopButton));
    // The second click on stop, close after the first, is taken as a double click, which clears
    // the cue and sets it to 0.
    EXPECT_FALSE (processor.cueSet());
    EXPECT_EQ (processor.cuePosition(), 0);
}

TEST (Transport, PreviousAndNextStepThroughTheLoadedRows)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    editor.setTrackCount (4);
    // Slot 2 stays empty, so stepping must skip it.
    fillTracks (processor, {0, 1, 3});
    // The tick makes the target and the visibility of the transport buttons current before the
    // ASSERTs.
    window.tick();
    ASSERT_EQ (processor.targetSlot(), 0);
    ASSERT_TRUE (editor.nextButton.isVisible());

    window.click (window.centreOf (editor.nextButton));
    EXPECT_EQ (processor.targetSlot(), 1);
    window.click (window.centreOf (editor.nextButton));
    EXPECT_EQ (processor.targetSlot(), 3);
    window.click (window.centreOf (editor.nextButton));
    // Next wraps from the last loaded slot, 3, back to 0.
    EXPECT_EQ (processor.targetSlot(), 0);
    window.click (window.centreOf (editor.previousButton));
    // Previous wraps from 0 to 3, which also skips the empty slot 2.
    EXPECT_EQ (processor.targetSlot(), 3);
}

TEST (Editor, HelpTextsAreStoredOnTheControls)
{
    EditorWindow window;
    auto& editor = window.editor();
    // Each help text is stored as the component property "info", which the checks below read.
    const std::pair<juce::Component*, const char*> cases[] = {
        {&editor.titleButton, "Main Menu: Opens the menu with more controls and features."},
        {&editor.previousButton, "Previous Track"},
        {&editor.nextButton, "Next Track"},
        {&editor.playButton, "Play: You can change the playback behavior in the Main Menu."},
        {&editor.stopButton, "Stop: Stops playback. Double-click to go back to the start."},
        {&editor.addTrackButton, "Add Track: Add a track or shift-click to remove an empty track. Click the \"+\" beside it to type the total number of tracks."},
        {&editor.matchButton, "Match LUFS: Matches all tracks to the same perceived loudness (LUFS), then sets the level so the loudest peak is no louder than -0.1 dBTP. A mono track is measured as heard on both speakers (dual mono), about 3 dB above a one-channel reading."},
        {&editor.blindButton, "Blind/Shuffle: Hides the track names and shuffles their order so you blind test."},
        {&editor.shuffleButton, "Shuffle: Randomizes the order of the hidden tracks."},
    };

    for (const auto& [component, text] : cases)
        EXPECT_EQ (component->getProperties()["info"].toString(), juce::String (text));

    // These buttons have no button text, and the title button is the only one checked for a label.
    for (auto* button : {&editor.previousButton, &editor.nextButton, &editor.playButton, &editor.stopButton,
                         &editor.matchButton, &editor.blindButton, &editor.shuffleButton, &editor.addTrackButton})
        EXPECT_TRUE (button->getButtonText().isEmpty());

    EXPECT_EQ (editor.titleButton.getButtonText(), "QUENLAR");
}

TEST (Editor, RefreshesEvery33Milliseconds)
{
    // Builds the editor on a prepared processor with no window, so only the timer set up by the
    // constructor is checked.
    auto processor = makePreparedProcessor();
    QuenlarAudioProcessorEditor editor (*processor);
    EXPECT_TRUE (editor.isTimerRunning());
    // The editor refreshes through a 33 ms timer.
    EXPECT_EQ (editor.getTimerInterval(), 33);
}
