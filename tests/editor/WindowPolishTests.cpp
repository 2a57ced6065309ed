/*
 * Checks finishing details of the plugin window by rendering it and reading pixels back against
 * palette colours, usually with a small colour tolerance. The helpers fill slots with flat
 * waveforms so something is drawn, find the bounding box of pixels unlike a background, and run
 * main-menu items by their text as a user's choice would. Each test builds its own EditorWindow,
 * moves time on with tick, and inspects snapshots, rendered components or editor state. Several
 * tests run once per palette, light then dark.
 */
#include "EditorWindow.h"
#include "FakeDesktop.h"
#include "PanelTestSupport.h"

#include "editor/MainMenu.h"
#include "look/InterfaceFont.h"
#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

namespace
{
/** Tracks in slots, each with a waveform of even peaks, so that a drawn waveform shows. */
void fillTracks (QuenlarAudioProcessor& processor, std::initializer_list<int> slots, const juce::String& name = "track.wav")
{
    // Each slot gets one second of stereo 440 Hz sine at 48 kHz and half amplitude, named with the
    // slot number in front: slot 1 with the default name becomes "1 track.wav".
    for (int slot : slots)
    {
        fillSlot (processor, slot, makeSine (2, 48000, 48000.0, 440.0, 0.5f), juce::String (slot) + " " + name);
        // Set after fillSlot, so it replaces whatever waveform that call stored: 512 equal peaks
        // of 0.6 draw a flat band of known height.
        ProcessorTestAccess::slot (processor, slot).waveform.assign (512, 0.6f);
    }
}

/** The rectangle around the pixels of an area that differ clearly from a colour. */
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area, juce::Colour background)
{
    // Starts inverted, with left past right and top below bottom, so the first differing pixel
    // sets all four edges; if none differs, right stays below left.
    int left = area.getRight(), right = area.getX() - 1, top = area.getBottom(), bottom = area.getY() - 1;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (! nearlyEqual (image.getPixelAt (x, y), background, 40))
            {
                // Example: differing pixels only at (5, 7) and (9, 8) leave left 5, right 9, top
                // 7, bottom 8.
                left = std::min (left, x);
                right = std::max (right, x);
                top = std::min (top, y);
                bottom = std::max (bottom, y);
            }

    // Continuing the example, the result is (5, 7, 5, 2), since both ends are inclusive; an empty
    // area or one with no ink gives an empty rectangle.
    return right < left ? juce::Rectangle<int>() : juce::Rectangle<int> (left, top, right - left + 1, bottom - top + 1);
}

/** Runs the action of a main-menu item by its text, as choosing it would. */
void chooseMenuItem (QuenlarAudioProcessorEditor& editor, const juce::String& text)
{
    // The menu is built from the editor's current state on every call, so toggled items show their
    // present text and action.
    const auto menu = buildMainMenuFor (editor);

    // Passing true makes the iterator descend into submenus; every matching item that has an
    // action runs, and items whose action is null are passed over.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().text == text && it.getItem().action != nullptr)
            it.getItem().action();
}
} // namespace

TEST (MainMenuBorder, IsDrawnInTheWindowsOutlineColourUnderBothPalettes)
{
    // Light palette first, then dark.
    for (const auto light : {true, false})
    {
        EditorWindow window ({light, 1.0f});
        auto* menu = openMainMenu (window);
        ASSERT_NE (menu, nullptr);

        // Only the menu component is rendered, so the image's outer pixels are the menu's own
        // edges.
        const auto image = renderComponent (*menu);
        const auto& palette = light ? lightPalette : darkPalette;

        if (light)
            saveForInspection (image, "main-menu-border");

        const auto w = image.getWidth();
        const auto h = image.getHeight();
        // Exact equality, no tolerance: the middle pixel of each edge must be the outline colour.
        EXPECT_EQ (image.getPixelAt (0, h / 2), palette[Palette::outline]) << light;
        EXPECT_EQ (image.getPixelAt (w - 1, h / 2), palette[Palette::outline]) << light;
        EXPECT_EQ (image.getPixelAt (w / 2, 0), palette[Palette::outline]) << light;
        EXPECT_EQ (image.getPixelAt (w / 2, h - 1), palette[Palette::outline]) << light;
        // The pixel just inside the bottom edge is background, so the border there is one pixel
        // thick.
        EXPECT_EQ (image.getPixelAt (w / 2, h - 2), palette[Palette::background]) << light;

        // The menu is dismissed and messages pumped so the dark pass opens a fresh menu rather
        // than finding this one.
        EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
        pumpMessages (50);
    }
}

TEST (HelpText, GoesWhenThePointerIsOutsideTheWindowWithoutAnEvent)
{
    EditorWindow window;
    auto& editor = window.editor();
    window.moveMouseTo (window.centreOf (editor.playButton));
    // Thirty-one ticks at rest over the play button are enough for help text to appear.
    window.tick (31);
    ASSERT_TRUE (editor.infoOverlay.helpText.isNotEmpty());

    // As when a dialog takes the pointer: the window is told nothing, the pointer is elsewhere.
    juce::Desktop::setMousePosition (editor.getScreenBounds().getBottomRight() + juce::Point<int> (100, 100));
    // The window gets no mouse event here, so the single tick itself must notice that the pointer
    // is outside and clear the text.
    window.tick();
    EXPECT_TRUE (editor.infoOverlay.helpText.isEmpty());
    // Forty more ticks check that the text does not come back while the pointer stays away.
    window.tick (40);
    EXPECT_TRUE (editor.infoOverlay.helpText.isEmpty());
}

TEST (HelpText, GoesWhenAFileChooserCloses)
{
    auto& desktop = FakeDesktop::get();
    // The next chooser is answered with an empty result; the count taken before lets the test
    // check that exactly one chooser was opened.
    desktop.answerNextChooserWith ({});
    const auto callsBefore = desktop.chooserCalls().size();

    EditorWindow window;
    auto& editor = window.editor();
    auto& lane = window.lane (0);
    // The middle of lane 0 gives help text starting with "Track:".
    window.moveMouseTo (lane, {lane.getWidth() / 2, lane.getHeight() / 2});
    window.tick (31);
    ASSERT_TRUE (editor.infoOverlay.helpText.startsWith ("Track:"));

    lane.openFileChooser();
    // pumpUntil reports whether the condition came true, so this fails if the text never clears
    // after the chooser.
    EXPECT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return editor.infoOverlay.helpText.isEmpty(); }));
    EXPECT_EQ (desktop.chooserCalls().size(), callsBefore + 1);

    // Where the pointer still rests on the row, the text needs a whole rest to come back.
    window.tick (29);
    // Twenty-nine ticks fall short of the 31 that brought the text up at first, so the rest is
    // counted again from the chooser's close.
    EXPECT_TRUE (editor.infoOverlay.helpText.isEmpty());
}

//==============================================================================
TEST (TransportButtons, PreviousAndNextShowArrowsPointingTheirWay)
{
    for (const auto light : {true, false})
    {
        EditorWindow window ({light, 1.0f});
        auto& editor = window.editor();
        // Two tracks are loaded; the assertion below checks that the previous and next buttons are
        // then shown.
        fillTracks (window.processor(), {0, 1});
        window.tick();
        ASSERT_TRUE (editor.previousButton.isVisible());

        const auto image = window.snapshot (light ? "previous-next-arrows" : "previous-next-arrows-dark");
        const auto& palette = light ? lightPalette : darkPalette;
        const auto previous = editor.previousButton.getBounds();
        const auto next = editor.nextButton.getBounds();

        // A blank square was the fault: each button shows a mark in its arrow colour.
        const auto fill = pixelAt (image, previous.getTopLeft().translated (1, 1));
        EXPECT_FALSE (isUniform (image, previous, fill)) << light;
        // Each button needs more than six pixels within 30 of the transport-mark colour.
        EXPECT_GT (countPixels (image, previous, palette[Palette::transportMark], 30), 6) << light;
        EXPECT_GT (countPixels (image, next, palette[Palette::transportMark], 30), 6) << light;

        // The two marks are mirror images, and neither is symmetric: they point opposite ways.
        int mirrored = 0, symmetric = 0;

        // Column x of the previous button is compared with column width − 1 − x of the next button
        // and of itself: with a width of 20, column 0 pairs with column 19.
        for (int y = 0; y < previous.getHeight(); ++y)
        {
            for (int x = 0; x < previous.getWidth(); ++x)
            {
                const auto left = pixelAt (image, previous.getTopLeft() + juce::Point<int> (x, y));
                const auto flipped = pixelAt (image, next.getTopLeft() + juce::Point<int> (next.getWidth() - 1 - x, y));
                const auto ownFlipped = pixelAt (image, previous.getTopLeft() + juce::Point<int> (previous.getWidth() - 1 - x, y));
                // Mirrored counts pixels unlike the other button's mirror beyond tolerance 12 and
                // must stay zero; symmetric counts pixels unlike the button's own mirror beyond 40
                // and must exceed four.
                mirrored += nearlyEqual (left, flipped, 12) ? 0 : 1;
                symmetric += nearlyEqual (left, ownFlipped, 40) ? 0 : 1;
            }
        }

        EXPECT_EQ (mirrored, 0) << light;
        EXPECT_GT (symmetric, 4) << light;
    }
}

//==============================================================================
TEST (HideWaveforms, HidesTheWaveformsOutsideBlindModeToo)
{
    EditorWindow window;
    auto& editor = window.editor();
    auto& processor = window.processor();
    fillTracks (processor, {0, 1});
    // A loudness value on slot 0 makes its lane draw a loudness figure among its texts.
    ProcessorTestAccess::slot (processor, 0).loudness = -14.2;
    processor.setWaveformsHidden (false);
    ASSERT_FALSE (processor.blindMode());
    window.tick();

    const auto& lane = window.lane (0);
    // The track part of lane 0, right of trackAreaX and shrunk by 2 pixels on every side, in
    // editor coordinates because lane bounds are relative to the editor.
    const auto area = lane.getBounds().withTrimmedLeft (lane.trackAreaX).reduced (2);
    // The expected waveform colour is the text colour at alpha 140 laid over the light palette's
    // background.
    const auto wave = lightPalette[Palette::background].overlaidWith (lightPalette[Palette::text].withAlpha ((juce::uint8) 140));
    auto texts = lane.textBoxes();
    // Text boxes come in lane coordinates; shifting them by the lane's position puts them in the
    // snapshot's coordinates.
    texts.offsetAll (lane.getPosition());
    ASSERT_FALSE (texts.isEmpty());

    // Text edges blend through every grey, the waveform's too: count away from the texts
    // (the offset's controls among them).
    const auto waveOutsideTexts = [&] (const juce::Image& image)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (! texts.containsPoint ({x, y}) && nearlyEqual (image.getPixelAt (x, y), wave, 4))
                    ++count;

        return count;
    };

    const auto shown = window.snapshot ("hide-waveforms-outside-blind-off");
    // More waveform pixels than the area is wide means at least about one full row of waveform is
    // drawn.
    EXPECT_GT (waveOutsideTexts (shown), area.getWidth()) << "names shown, waveforms shown";

    // The texts keep a clear patch of background over the waveform: the rows of each box
    // between its edge and the glyphs show no waveform.
    for (const auto& box : texts)
    {
        const auto inside = box.getIntersection (area);
        // The second row inside each box's overlap with the area, and the second row from its
        // bottom, must hold no waveform-coloured pixel.
        EXPECT_EQ (countPixels (shown, inside.withHeight (1).translated (0, 1), wave, 4), 0) << box.toString();
        EXPECT_EQ (countPixels (shown, inside.withTop (inside.getBottom() - 2).withHeight (1), wave, 4), 0) << box.toString();
    }

    // Toggled through the main menu as a user would; the processor must then report waveforms
    // hidden.
    chooseMenuItem (editor, "Hide Waveforms");
    ASSERT_TRUE (processor.hideWaveforms());
    window.tick();

    const auto hidden = window.snapshot ("hide-waveforms-outside-blind");
    EXPECT_EQ (waveOutsideTexts (hidden), 0) << "names shown, waveforms hidden";
    // The first text box still differs from the background, so hiding removed only the waveform.
    EXPECT_TRUE (hasInk (hidden, texts.getRectangle (0), lightPalette[Palette::background])) << "the name is still there";
}

//==============================================================================
TEST (Playhead, LeavesTheNamesAndLoudnessFiguresReadable)
{
    EditorWindow window;
    auto& editor = window.editor();
    auto& processor = window.processor();
    // A long name makes the name box wide enough for the playhead to be placed inside it.
    fillTracks (processor, {0, 1}, "a long file name for the line to cross.wav");
    ProcessorTestAccess::slot (processor, 0).loudness = -14.2;
    ProcessorTestAccess::slot (processor, 1).loudness = -9.87;
    window.tick();

    const auto accent = lightPalette[Palette::accent];
    auto& lane = window.lane (0);
    auto boxes = lane.textBoxes();
    boxes.offsetAll (lane.getPosition());
    // Box 0 is the name and box 2 the loudness digits, so at least three boxes are needed.
    ASSERT_GE (boxes.getNumRectangles(), 3);

    // The line through the middle of the name, and through the loudness digits.
    const auto name = boxes.getRectangle (0);
    const auto level = boxes.getRectangle (2);

    for (const auto& [what, box] : {std::pair ("name", name), std::pair ("loudness", level)})
    {
        // Seeks to the box's middle, then reads back where the playhead is actually drawn, which
        // must lie inside the box horizontally.
        editor.seekTo (box.getCentreX());
        window.tick();
        const auto x = editor.playheadX();
        ASSERT_TRUE (box.getHorizontalRange().contains (x)) << what;

        const auto image = window.snapshot (juce::String ("playhead-under-") + what);
        // A 3-pixel strip centred on the playhead and as tall as the box must show no accent
        // colour within 10.
        const juce::Rectangle<int> line (x - 1, box.getY(), 3, box.getHeight());
        EXPECT_EQ (countPixels (image, line, accent, 10), 0) << what;

        // Above and below the text the line is drawn as before.
        const juce::Rectangle<int> beside (x - 1, lane.getY() + 1, 3, std::max (1, box.getY() - lane.getY() - 1));
        EXPECT_GT (countPixels (image, beside, accent, 10), 0) << what;
    }
}

//==============================================================================
TEST (ExportPanel, TheSealTickBoxWritesInTheWindowsTypeface)
{
    EditorWindow window;
    auto& toggle = window.editor().exportPanel.sealToggle;
    // The toggle is rendered alone, so its unpainted pixels are transparent black.
    const auto image = renderComponent (toggle);
    saveForInspection (image, "seal-tick-box-font");

    // Where the text ends tells the typeface apart: the framework's default sans is wider.
    const auto fontSize = std::min (15.0f, (float) toggle.getHeight() * 0.75f);
    // With a size of 12, the text starts at 13 + 10 = 23 pixels from the left.
    const auto textLeft = juce::roundToInt (fontSize * 1.1f) + 10;
    const auto expectedWidth = juce::GlyphArrangement::getStringWidth (interfaceFont (fontSize), toggle.getButtonText());
    const auto textArea = juce::Rectangle<int> (textLeft, 0, toggle.getWidth() - textLeft, toggle.getHeight());
    const auto ink = inkBounds (image, textArea, juce::Colours::transparentBlack);

    ASSERT_FALSE (ink.isEmpty());
    // The ink must end within 3 pixels of where the interface font's text width puts the end; a
    // wider typeface would end further right.
    EXPECT_NEAR ((float) ink.getRight(), (float) textLeft + expectedWidth, 3.0f);
}
