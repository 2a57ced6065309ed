/*
 * Tests the playhead, help text and status overlays by rendering them into images and reading
 * single pixels, and by feeding the playhead mouse events directly. BoundPlayhead binds the
 * playhead through callbacks that read its own fields, so a test can move the line or its extent
 * between calls and read back the seeks it asked for. The scan helpers find whether anything was
 * drawn, which rows hold ink and the most opaque colour. Tests that switch to the dark palette
 * hold a PaletteGuard, so the tests after them render with the light one again.
 */
#include "EditorWindow.h"
#include "PanelTestSupport.h"
#include "editor/InfoOverlay.h"
#include "look/Palette.h"
#include "editor/PlayheadOverlay.h"
#include "editor/StatusOverlay.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

namespace
{
/** A playhead as the window binds it, with the line's place and extent held in the test. */
struct BoundPlayhead
{
    BoundPlayhead()
    {
        overlay.setBounds (0, 0, 739, 240);
        // The callbacks read lineX, top and bottom when they are called, not when they are bound,
        // so a test that changes a field after construction changes the next hit test or render.
        overlay.getPlayheadX = [this]
        { return lineX; };
        overlay.getTopY = [this]
        { return top; };
        overlay.getBottomY = [this]
        { return bottom; };
        overlay.onSeek = [this] (int x)
        { seeks.push_back (x); };
    }

    PlayheadOverlay overlay;
    // With these values the line is drawn over rows 139 to 207: top is the first painted row and
    // bottom is one past the last.
    int lineX = 300;
    int top = 139;
    int bottom = 208;
    // Every x passed to onSeek, in call order.
    std::vector<int> seeks;
};

// Stops at the first pixel with any alpha; an image with no pixels counts as transparent.
bool isTransparent (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;

    return true;
}

/** The rows that hold any drawn pixel: first and last, or -1 when none. */
juce::Range<int> paintedRows (const juce::Image& image)
{
    // Both stay -1 when nothing is drawn, giving the range {-1, -1}. The end is the last painted
    // row itself, not one past it, so getLength is one less than the number of rows from first to
    // last.
    int first = -1, last = -1;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
            {
                if (first < 0)
                    first = y;

                last = y;
                // One drawn pixel settles the row, so the scan moves on to the next row.
                break;
            }

    return {first, last};
}

/** The colour drawn most, ignoring untouched pixels. */
juce::Colour strongestColour (const juce::Image& image)
{
    // A default colour is transparent black, which is what comes back when nothing is drawn.
    // Because the test is strictly greater, a tie keeps the first pixel found in row order.
    juce::Colour best;
    int bestAlpha = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto c = image.getPixelAt (x, y); c.getAlpha() > bestAlpha)
            {
                best = c;
                bestAlpha = c.getAlpha();
            }

    return best;
}
} // namespace

TEST (Playhead, TakesTheMouseOnlyNearTheLine)
{
    BoundPlayhead playhead;

    // The line is at x 300, so the mouse is taken from 8 pixels left of it to 8 pixels right: 292
    // and 308 hit, 291 and 309 miss.
    const struct
    {
        int x;
        bool hit;
    } cases[] = {{300, true}, {292, true}, {308, true}, {291, false}, {309, false}, {0, false}};

    for (const auto& c : cases)
        EXPECT_EQ (playhead.overlay.hitTest (c.x, 150), c.hit) << c.x;

    // With the line at -1, not even x -1 is a hit, so the overlay treats that value as no line
    // rather than measuring the distance to it.
    playhead.lineX = -1;
    EXPECT_FALSE (playhead.overlay.hitTest (0, 150));
    EXPECT_FALSE (playhead.overlay.hitTest (-1, 150));

    // None of the callbacks is set, and such an overlay never takes the mouse.
    PlayheadOverlay unbound;
    unbound.setBounds (0, 0, 100, 100);
    EXPECT_FALSE (unbound.hitTest (0, 0));
}

TEST (Playhead, DrawsAThreePixelAccentLineBetweenTopAndBottom)
{
    BoundPlayhead playhead;
    const auto image = renderComponent (playhead.overlay);
    saveForInspection (image, "playhead-line");

    const auto accent = lightPalette[Palette::accent];

    // The line covers lineX - 1 to lineX + 1, in the accent on its first and last rows and with
    // nothing just above or below.
    for (const auto x : {299, 300, 301})
    {
        EXPECT_EQ (image.getPixelAt (x, 139), accent) << x;
        EXPECT_EQ (image.getPixelAt (x, 207), accent) << x;
        EXPECT_EQ (image.getPixelAt (x, 138).getAlpha(), 0) << x;
        EXPECT_EQ (image.getPixelAt (x, 208).getAlpha(), 0) << x;
    }

    // Empty pixels either side at mid height pin the width to exactly three.
    EXPECT_EQ (image.getPixelAt (298, 170).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (302, 170).getAlpha(), 0);

    playhead.lineX = -1;
    EXPECT_TRUE (isTransparent (renderComponent (playhead.overlay)));

    PlayheadOverlay unbound;
    unbound.setBounds (0, 0, 50, 50);
    EXPECT_TRUE (isTransparent (renderComponent (unbound)));
}

TEST (Playhead, ShadesTheLoopAcrossTheRowsWithAccentEdges)
{
    BoundPlayhead playhead;
    // Over a loop from 100 to 200, columns 100 and 199 carry the full accent edge and the inside a
    // faint wash of it; column 200 is already outside.
    playhead.overlay.getLoopRange = []
    { return juce::Range<int> (100, 200); };

    const auto image = renderComponent (playhead.overlay);
    saveForInspection (image, "playhead-loop-shade");
    const auto accent = lightPalette[Palette::accent];

    EXPECT_EQ (image.getPixelAt (100, 170), accent);
    EXPECT_EQ (image.getPixelAt (199, 170), accent);
    // Raising the alpha to 255 compares only the hue of the wash with the accent, within the
    // tolerance of 12 passed to nearlyEqual; the next two checks keep it translucent, below alpha
    // 80.
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (150, 170).withAlpha ((juce::uint8) 255), accent, 12));
    EXPECT_GT (image.getPixelAt (150, 170).getAlpha(), 0);
    EXPECT_LT (image.getPixelAt (150, 170).getAlpha(), 80);
    EXPECT_EQ (image.getPixelAt (99, 170).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (200, 170).getAlpha(), 0);
    // Rows 138 and 208 stay empty, so the shade spans only from top to bottom and not the whole
    // overlay.
    EXPECT_EQ (image.getPixelAt (150, 138).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (150, 208).getAlpha(), 0);
}

TEST (Playhead, UnboundExtentSpansTheWholeOverlay)
{
    PlayheadOverlay overlay;
    overlay.setBounds (0, 0, 100, 60);
    // Neither getTopY nor getBottomY is set, so the line runs from row 0 to row 59, the last row
    // of the 60 high overlay.
    overlay.getPlayheadX = []
    { return 10; };

    const auto image = renderComponent (overlay);
    EXPECT_EQ (image.getPixelAt (10, 0), lightPalette[Palette::accent]);
    EXPECT_EQ (image.getPixelAt (10, 59), lightPalette[Palette::accent]);
}

TEST (Playhead, OnlyADragSeeksAndAStillPressIsHandedOnAsAClick)
{
    BoundPlayhead playhead;
    auto& overlay = playhead.overlay;
    std::vector<juce::Point<int>> clicks;
    overlay.onClickThrough = [&clicks] (const juce::MouseEvent& event)
    { clicks.push_back (event.getPosition()); };

    // A drag: nothing happens until the pointer has moved three pixels, then it follows.
    overlay.mouseDown (mouseEventAt (overlay, {292, 150}));
    // Two pixels from the press, so no seek is recorded for 294.
    overlay.mouseDrag (mouseEventAt (overlay, {294, 150}));
    overlay.mouseDrag (mouseEventAt (overlay, {400, 150}));
    overlay.mouseDrag (mouseEventAt (overlay, {900, 150}));
    // Seeks follow the pointer even past the overlay's edges, to 900 and -20, without clamping.
    overlay.mouseDrag (mouseEventAt (overlay, {-20, 150}));
    overlay.mouseUp (mouseEventAt (overlay, {-20, 150}, {}));

    // The drag that seeked is not also handed on as a click.
    EXPECT_EQ (playhead.seeks, (std::vector<int>{400, 900, -20}));
    EXPECT_TRUE (clicks.empty());

    // A press that stays within two pixels is a click on what lies under it.
    overlay.mouseDown (mouseEventAt (overlay, {300, 160}));
    overlay.mouseDrag (mouseEventAt (overlay, {302, 161}));
    overlay.mouseUp (mouseEventAt (overlay, {302, 161}));

    // Still the three seeks of the drag: the small move did not seek.
    EXPECT_EQ (playhead.seeks.size(), 3u);
    // The click is handed on at the release position, not the press.
    EXPECT_EQ (clicks, (std::vector<juce::Point<int>>{{302, 161}}));

    // No expectations follow: this only drives a press and a drag through an overlay that has no
    // callbacks set.
    PlayheadOverlay unbound;
    unbound.setBounds (0, 0, 100, 100);
    unbound.mouseDown (mouseEventAt (unbound, {5, 5}));
    unbound.mouseDrag (mouseEventAt (unbound, {6, 5}));
}

TEST (Playhead, CursorBecomesLeftRightNearTheLine)
{
    BoundPlayhead playhead;
    auto& overlay = playhead.overlay;

    // 305 is within the 8 pixels that hitTest accepts around the line at 300, and 320 is outside
    // them.
    overlay.mouseEnter (mouseEventAt (overlay, {305, 150}, {}));
    EXPECT_EQ (overlay.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

    overlay.mouseMove (mouseEventAt (overlay, {320, 150}, {}));
    EXPECT_EQ (overlay.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));

    overlay.mouseMove (mouseEventAt (overlay, {295, 150}, {}));
    EXPECT_EQ (overlay.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

    // The line moves away under a still pointer; the release checks the pointer against the new
    // line at 500, so the cursor goes back to normal.
    playhead.lineX = 500;
    overlay.mouseUp (mouseEventAt (overlay, {295, 150}, {}));
    EXPECT_EQ (overlay.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
}

TEST (InfoOverlay, DrawsNothingWithoutText)
{
    // No help text is set, so nothing may be drawn at all.
    InfoOverlay info;
    info.setBounds (0, 0, 715, 108);
    EXPECT_TRUE (isTransparent (renderComponent (info)));
}

TEST (InfoOverlay, TextRisesFromTheBottomLeftInTheInfoTextColour)
{
    const PaletteGuard guard;
    InfoOverlay info;
    info.setBounds (0, 0, 715, 108);
    info.textHeight = 18.0f;
    info.helpText = "Previous Track";

    const auto image = renderComponent (info);
    saveForInspection (image, "info-overlay-light");

    // With a text height of 18 in a box 108 high, the first painted row must lie below row 88 and
    // the last at or below row 100, so one line sits at the bottom.
    const auto rows = paintedRows (image);
    EXPECT_GT (rows.getStart(), 108 - 18 - 2);
    EXPECT_GE (rows.getEnd(), 108 - 8);

    // Forcing the alpha to 255 discounts the smoothing of glyph edges; the most opaque pixel must
    // have the info text colour.
    const auto colour = strongestColour (image);
    EXPECT_EQ (colour.withAlpha ((juce::uint8) 255), lightPalette[Palette::infoText]);

    selectPalette (false);
    const auto dark = renderComponent (info);
    EXPECT_EQ (strongestColour (dark).withAlpha ((juce::uint8) 255), darkPalette[Palette::infoText]);
}

TEST (InfoOverlay, LongTextWrapsOntoAtMostFourLines)
{
    InfoOverlay info;
    info.setBounds (0, 0, 300, 200);
    info.textHeight = 18.0f;
    info.helpText = "Match LUFS: Matches all tracks to the same perceived loudness (LUFS), then sets the level so "
                    "the loudest peak is no louder than -0.1 dBTP. And then some more words to run well past "
                    "four lines of text in this narrow box.";

    const auto image = renderComponent (info);
    saveForInspection (image, "info-overlay-four-lines");

    // The assert makes sure something was drawn. The span must exceed 3 * 18 - 4 = 50 rows and
    // stay within 4 * 18 + 4 = 76, so the text is cut at four lines, still ending at or below row
    // 192.
    const auto rows = paintedRows (image);
    ASSERT_GE (rows.getStart(), 0);
    EXPECT_LE (rows.getLength(), 4 * 18 + 4);
    EXPECT_GT (rows.getLength(), 3 * 18 - 4);
    EXPECT_GE (rows.getEnd(), 200 - 8);
}

TEST (InfoOverlay, LetsEveryClickThrough)
{
    InfoOverlay info;
    bool self = true, children = true;
    // Both flags start true, so false values must come from the overlay.
    info.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (StatusOverlay, DrawsTheInvertedBoxOnlyWhileThereIsAStatus)
{
    const PaletteGuard guard;
    auto processor = makePreparedProcessor();
    StatusOverlay overlay (*processor);

    const struct
    {
        int status;
        double loudness;
        // Statuses 0 and 7 draw nothing, and 1, 2 and 3 draw the box whatever the matched
        // loudness, -14.2 or -120.
        bool box;
    } cases[] = {{0, -14.2, false}, {1, -120.0, true}, {2, -14.2, true}, {2, -120.0, true}, {3, -120.0, true}, {7, -14.2, false}};

    for (const auto light : {true, false})
    {
        selectPalette (light);
        const auto& palette = light ? lightPalette : darkPalette;

        for (const auto& c : cases)
        {
            ProcessorTestAccess::setAnalysisStatus (*processor, static_cast<AnalysisStatus> (c.status));
            ProcessorTestAccess::setMatchedLoudness (*processor, c.loudness);

            for (const auto& size : {juce::Point<int> (739, 240), juce::Point<int> (1478, 480), juce::Point<int> (554, 180)})
            {
                overlay.setBounds (0, 0, size.x, size.y);
                const auto image = renderComponent (overlay);
                // The box is 180 by 48 and centred with integer division: at 739 by 240 it starts
                // at (279, 96).
                const juce::Rectangle<int> box ((size.x - 180) / 2, (size.y - 48) / 2, 180, 48);

                if (!c.box)
                {
                    EXPECT_TRUE (isTransparent (image)) << c.status;
                    continue;
                }

                // Both corners of the box are in the text colour, and one pixel past each side is
                // empty, at all three sizes and under both palettes.
                EXPECT_EQ (image.getPixelAt (box.getX(), box.getY()), palette[Palette::text]) << c.status;
                EXPECT_EQ (image.getPixelAt (box.getRight() - 1, box.getBottom() - 1), palette[Palette::text]) << c.status;
                EXPECT_EQ (image.getPixelAt (box.getX() - 1, box.getY()).getAlpha(), 0) << c.status;
                EXPECT_EQ (image.getPixelAt (box.getRight(), box.getBottom() - 1).getAlpha(), 0) << c.status;
                EXPECT_EQ (image.getPixelAt (box.getX(), box.getY() - 1).getAlpha(), 0) << c.status;
                EXPECT_EQ (image.getPixelAt (box.getX(), box.getBottom()).getAlpha(), 0) << c.status;

                // The text is drawn in the background colour inside the box.
                bool inverted = false;

                // The scan stops at the first pixel in the background colour.
                for (int y = box.getY(); y < box.getBottom() && !inverted; ++y)
                    for (int x = box.getX(); x < box.getRight() && !inverted; ++x)
                        inverted = image.getPixelAt (x, y) == palette[Palette::background];

                EXPECT_TRUE (inverted) << c.status;
            }
        }
    }

    // Renders one more state only to save the image; nothing is checked.
    ProcessorTestAccess::setAnalysisStatus (*processor, AnalysisStatus::finished);
    ProcessorTestAccess::setMatchedLoudness (*processor, -14.2);
    overlay.setBounds (0, 0, 739, 240);
    saveForInspection (renderComponent (overlay), "status-matched");
}

TEST (StatusOverlay, TakesClicksForItselfOnly)
{
    auto processor = makePreparedProcessor();
    StatusOverlay overlay (*processor);
    bool self = false, children = true;
    // self starts false and children true, so each result must come from the overlay.
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);
    EXPECT_FALSE (children);
}
