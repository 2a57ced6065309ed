// The Insert's window in a real window under the X server, with snapshots.
#include "InsertRig.h"
#include "OpenInsertWindow.h"

#include "insertgroup/InsertGroups.h"
#include "insertwindow/InsertEditor.h"
#include "look/Palette.h"
#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

namespace
{
// Finds the first y at x = 26 that rowAt maps to the row, then reads the pixel a little above half
// a row height below it. If no y maps to the row, it returns a default-constructed colour.
juce::Colour colourInRow (InsertEditor& editor, const juce::Image& image, int row)
{
    // Left of the letter, inside the row's box.
    for (int y = 0; y < image.getHeight(); ++y)
        if (editor.rowAt ({26, y}) == row)
            return image.getPixelAt (26, y + InsertEditor::rowHeight / 2 - 2);

    return {};
}
} // namespace

TEST (InsertWindow, ShowsTheWholeGroupWithThePlayingRowMarked)
{
    // Inserts 0 and 2 get host track names and insert 1 keeps none. Two seconds of audio give each
    // row a measurement; after the select, 4800 more samples (100 ms at 48 kHz) are run so the
    // switch to member 1 has time to take effect.
    InsertRig rig (3, 1, {512});
    rig.nameTrack (0, "Mix bus");
    rig.nameTrack (2, "Reference");
    rig.run ({stereoSine (440.0, -9.0, 96000), steppedNoise ({-20.0, -24.0}, 48000, 4), stereoSine (1000.0, -16.0, 96000)});
    rig.group().select (rig.member (1));
    rig.run ({stereoSine (440.0, -9.0, 4800), stereoSine (440.0, -9.0, 4800), stereoSine (440.0, -9.0, 4800)});

    // The window belongs to the third Insert, not to the playing one, so marking the playing row
    // depends on the group and not on which Insert owns the editor.
    OpenInsertWindow window (*rig.inserts[2]);
    auto& editor = *window.editor;
    // The expected height grows by one rowHeight per member, here three.
    ASSERT_EQ (editor.getHeight(), 104 + 22 + 3 * InsertEditor::rowHeight + 76);

    const auto image = renderComponent (editor);
    saveForInspection (image, "insert-window-group-of-three-second-playing");

    const auto accent = (*currentPalette)[Palette::accent];
    EXPECT_EQ (colourInRow (editor, image, 1), accent);
    EXPECT_NE (colourInRow (editor, image, 0), accent);
    EXPECT_NE (colourInRow (editor, image, 2), accent);
    EXPECT_TRUE (editor.notes()[0].contains ("what has played"));
    // Group number 1 has its button toggled, so the buttons are indexed by group number.
    EXPECT_TRUE (editor.groupButtons[1].getToggleState());

    // The same group under the dark palette: the labels inside the filled boxes and the
    // playing row take black or white, whichever reads on the fill.
    struct DarkPalette
    {
        // Switches to the dark palette for the rest of the test and calls selectPalette (true)
        // when the scope ends, so later tests are not left drawing dark.
        DarkPalette() { selectPalette (false); }
        ~DarkPalette() { selectPalette (true); }
    } dark;

    // A second window is opened after the switch and compared against darkPalette's accent.
    OpenInsertWindow darkWindow (*rig.inserts[2]);
    const auto darkImage = renderComponent (*darkWindow.editor);
    saveForInspection (darkImage, "insert-window-dark-second-playing");
    EXPECT_EQ (colourInRow (*darkWindow.editor, darkImage, 1), darkPalette[Palette::accent]);
    EXPECT_NE (colourInRow (*darkWindow.editor, darkImage, 0), darkPalette[Palette::accent]);
}

TEST (InsertWindow, ClicksAndKeysSelectRows)
{
    InsertRig rig (3, 1, {512});
    OpenInsertWindow window (*rig.inserts[0]);
    auto& editor = *window.editor;
    auto& group = rig.group();

    // The first y at x = 100 inside the row, plus 10 pixels, gives a point inside that row for the
    // click.
    const auto rowCentre = [&editor] (int row)
    {
        for (int y = 0; y < editor.getHeight(); ++y)
            if (editor.rowAt ({100, y}) == row)
                return juce::Point<int> (100, y + 10);

        return juce::Point<int>();
    };

    clickAt (editor, rowCentre (2));
    EXPECT_EQ (group.playingMember(), rig.member (2));

    EXPECT_TRUE (editor.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (group.playingMember(), rig.member (0)) << "down from the last row wraps to the first";

    // The digit keys are one-based: '2' selects the second member, index 1.
    EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('2')));
    EXPECT_EQ (group.playingMember(), rig.member (1));

    // With three rows, a key beyond them is not handled and keyPressed returns false.
    EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('7'))) << "no seventh row";
}

TEST (InsertWindow, BlindHidesNamesAndLoudness)
{
    InsertRig rig (2, 1, {512});
    rig.nameTrack (1, "Secret name");
    rig.run ({stereoSine (440.0, -9.0, 48000), stereoSine (440.0, -19.0, 48000)});

    OpenInsertWindow window (*rig.inserts[0]);
    auto& editor = *window.editor;
    editor.blindButton.triggerClick();
    // The click's effects reach the group and editor only after messages are pumped, and refresh
    // then redraws the editor before it is rendered.
    pumpMessages (50);
    editor.refresh();

    EXPECT_TRUE (rig.group().isBlind());
    saveForInspection (renderComponent (editor), "insert-window-blind");
}

TEST (InsertWindow, SaysSoWhenAnInsertIsAloneInItsGroup)
{
    QuenlarInsertProcessor alone;
    // Group number 3 is shown as the letter D, which the note below checks.
    alone.chooseGroup (3);
    OpenInsertWindow window (alone);

    EXPECT_TRUE (window.editor->notes()[0].startsWith ("Only this Insert is in group D"));
    saveForInspection (renderComponent (*window.editor), "insert-window-group-of-one");
}

TEST (InsertWindow, TheGroupChooserMovesTheInsert)
{
    InsertRig rig (2, 1, {512});
    OpenInsertWindow window (*rig.inserts[0]);
    window.editor->groupButtons[2].triggerClick();
    pumpMessages (50);

    EXPECT_EQ (rig.inserts[0]->groupNumber(), 2);
    // Clicking group 2's button moves this Insert out of group 1, which keeps only the other
    // Insert.
    EXPECT_EQ (InsertGroups::get (1).numMembers(), 1);
    EXPECT_TRUE (window.editor->groupButtons[2].getToggleState());
}

TEST (InsertWindow, MatchLufsTurnsTheMatchOnAndOff)
{
    InsertRig rig (2, 1, {512});
    rig.run ({stereoSine (440.0, -9.0, 48000), stereoSine (440.0, -19.0, 48000)});
    OpenInsertWindow window (*rig.inserts[0]);
    auto& editor = *window.editor;
    auto& group = rig.group();

    editor.matchButton.triggerClick();
    pumpMessages (50);
    EXPECT_TRUE (group.isMatched());
    EXPECT_TRUE (editor.matchButton.getToggleState());
    // The sines at -9 and -19 dBFS differ by 10 dB in loudness, so matching gives the louder
    // member 0 a gain 10 dB below member 1's.
    EXPECT_NEAR (group.gainDbOf (rig.member (0)) - group.gainDbOf (rig.member (1)), -10.0, 0.01);
    EXPECT_TRUE (editor.notes().joinIntoString (" ").contains ("Matched on what has played"));
    saveForInspection (renderComponent (editor), "insert-window-matched");

    editor.matchButton.triggerClick();
    pumpMessages (50);
    EXPECT_FALSE (group.isMatched());
    EXPECT_FALSE (editor.matchButton.getToggleState());
    // Turning the match off brings member 0 back to unity linear gain.
    EXPECT_EQ (group.gainOf (rig.member (0)), 1.0f);
}
