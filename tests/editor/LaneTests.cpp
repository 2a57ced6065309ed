/*
 * Tests LaneComponent on its own, outside a window: which dragged files it accepts, how dropped
 * files and folders reach its callbacks, where a press removes a track or opens a chooser, and
 * what it paints when empty, hidden, measured or zoomed. LaneOnCanvas lays a lane out as row B in
 * a 739-pixel-wide parent and records each callback into vectors that tests inspect. render paints
 * the lane over the current palette's background. Pixel checks either compare against the light
 * background with a tolerance or count pixels of a palette colour.
 */
#include "EditorWindow.h"

#include "editor/LaneComponent.h"
#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
/** A lane laid out as the default window lays out row B, inside a parent of the window's
    width, with its callbacks recorded. */
struct LaneOnCanvas
{
    LaneOnCanvas()
    {
        parent.setBounds (0, 0, 739, 240);
        parent.addAndMakeVisible (lane);
        // The lane is 512 × 29, and its track area starts 62 pixels in. Coordinates in the tests
        // are lane-local.
        lane.setBounds (43, 139, 512, 29);
        lane.trackAreaX = 62;
        lane.boxWidth = 29;
        lane.letterWidth = 25;
        lane.letter = "B";
        // Each callback only appends its arguments, so a test can check both which callback fired
        // and how often.
        lane.onFileChosen = [this] (int row, const juce::File& file)
        { chosen.push_back ({row, file}); };
        lane.onFilesChosen = [this] (const juce::Array<juce::File>& files)
        { chosenMany.push_back (files); };
        lane.onRemoveClicked = [this] (int row)
        { removed.push_back (row); };
        lane.onLaneClicked = [this] (int row)
        { clicked.push_back (row); };
    }

    // The palette is global through currentPalette, so the light one is selected again when the
    // canvas goes away.
    ~LaneOnCanvas() { selectPalette (true); }

    // The image starts transparent and is filled with the background before painting. It is saved
    // only when a name is given.
    juce::Image render (const juce::String& name = {})
    {
        juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll ((*currentPalette)[Palette::background]);
        lane.paintEntireComponent (g, true);

        if (name.isNotEmpty())
            saveForInspection (image, name);

        return image;
    }

    juce::Component parent;
    // The lane is built for row 1, which is the row that onFileChosen reports.
    LaneComponent lane{1};
    std::vector<std::pair<int, juce::File>> chosen;
    std::vector<juce::Array<juce::File>> chosenMany;
    std::vector<int> removed;
    std::vector<int> clicked;
};

// This is a 9 × 5 patch inside the 29-pixel-wide box at the lane's left. The flash test expects
// all 45 of its pixels to be grey.
const juce::Rectangle<int> boxCentreArea{10, 12, 9, 5};
} // namespace

TEST (Lane, IsInterestedOnlyInAudioExtensionsOfAnyCase)
{
    LaneOnCanvas canvas;
    // Matching is on the extension regardless of case: wav, aif, aiff, flac and mp3 are accepted,
    // while ogg and a bare name "wav" are not. A list counts if any one file fits, and an empty
    // list is refused.
    const std::pair<juce::StringArray, bool> cases[] = {
        {{"/music/a.wav"}, true},
        {{"/music/a.WAV"}, true},
        {{"/music/b.aif"}, true},
        {{"/music/b.AIFF"}, true},
        {{"/music/c.Flac"}, true},
        {{"/music/d.mp3"}, true},
        {{"/music/e.ogg"}, false},
        {{"/music/wav"}, false},
        {{"/music/notes.txt", "/music/f.mp3"}, true},
        {{}, false},
    };

    for (const auto& [files, interested] : cases)
        EXPECT_EQ (canvas.lane.isInterestedInFileDrag (files), interested) << files.joinIntoString (";");
}

TEST (Lane, OneDroppedFileGoesToTheLaneItWasDroppedOn)
{
    LaneOnCanvas canvas;
    const TemporaryFolder folder;
    const auto flac = folder.file ("Loud.FLAC");
    ASSERT_TRUE (flac.replaceWithText ("not really audio"));

    // The FLAC file holds text but is still chosen, because only the extension is checked. The
    // missing file is dropped, leaving one file, so it goes to onFileChosen with the lane's row.
    canvas.lane.filesDropped ({flac.getFullPathName(), folder.file ("missing.wav").getFullPathName()}, 5, 5);

    ASSERT_EQ (canvas.chosen.size(), 1u);
    EXPECT_EQ (canvas.chosen[0].first, 1);
    EXPECT_EQ (canvas.chosen[0].second, flac);
    EXPECT_TRUE (canvas.chosenMany.empty());
}

TEST (Lane, AFolderDroppedWithTwoFilesPassesOnlyTheFiles)
{
    LaneOnCanvas canvas;
    const TemporaryFolder folder;
    // The directory's name ends in .wav, yet it is still excluded, as is the .txt file. The two
    // remaining files go to onFilesChosen in the order they were dropped.
    const auto sub = folder.file ("album.wav");
    ASSERT_TRUE (sub.createDirectory());
    const auto first = folder.file ("one.wav");
    const auto second = folder.file ("two.wav");
    const auto text = folder.file ("three.txt");

    for (const auto& file : {first, second, text})
        ASSERT_TRUE (file.replaceWithText ("x"));

    canvas.lane.filesDropped ({first.getFullPathName(), sub.getFullPathName(), text.getFullPathName(), second.getFullPathName()}, 0, 0);

    ASSERT_EQ (canvas.chosenMany.size(), 1u);
    EXPECT_EQ (canvas.chosenMany[0], juce::Array<juce::File> ({first, second}));
    EXPECT_TRUE (canvas.chosen.empty());
}

TEST (Lane, NothingAcceptedMeansNothingHappens)
{
    LaneOnCanvas canvas;
    const TemporaryFolder folder;
    // A missing file and a folder leave nothing, so neither callback fires.
    canvas.lane.filesDropped ({folder.file ("gone.wav").getFullPathName(), folder.folder().getFullPathName()}, 0, 0);
    EXPECT_TRUE (canvas.chosen.empty());
    EXPECT_TRUE (canvas.chosenMany.empty());
}

namespace
{
/** Does a pixel hold visible ink, anything clearly off the light background? */
bool isInk (const juce::Image& image, int x, int y)
{
    // Anything more than 50 away from the light background counts as ink.
    return ! nearlyEqual (image.getPixelAt (x, y), lightPalette[Palette::background], 50);
}

/** The columns in a range that hold ink inside the track area's 1-pixel outline. */
std::vector<int> inkedColumns (const juce::Image& image, int from, int to)
{
    std::vector<int> columns;

    // Each column is listed at most once, at its first inked row, and columns stay in ascending
    // order. The last image column is never scanned.
    for (int x = from; x < std::min (to, image.getWidth() - 1); ++x)
        for (int y = 2; y < image.getHeight() - 2; ++y)
            if (isInk (image, x, y))
            {
                columns.push_back (x);
                break;
            }

    return columns;
}
} // namespace

TEST (Lane, OnlyTheDrawnXRemovesAndNeverTheLoudnessBesideIt)
{
    LaneOnCanvas canvas;
    canvas.lane.hasTrack = true;
    canvas.lane.trackName = "song.wav";
    canvas.lane.loudness = -12.73;
    const auto image = canvas.render ("lane-remove-mark");
    const auto area = canvas.lane.removeArea();

    // The loudness text is right-aligned 24 pixels before the end, the "x" 7 pixels before it.
    const auto loudnessInk = inkedColumns (image, 300, 512 - 24 + 1);
    const auto markInk = inkedColumns (image, 512 - 24 + 1, 512);
    ASSERT_FALSE (loudnessInk.empty());
    ASSERT_FALSE (markInk.empty());

    for (const auto x : markInk)
        EXPECT_TRUE (area.getX() <= x && x < area.getRight()) << x << " outside " << area.toString();

    EXPECT_LT (loudnessInk.back(), area.getX()) << "the loudness reaches into " << area.toString();

    struct Case
    {
        bool hidden;
        juce::Point<int> at;
        bool removes;
    };

    // Presses on the area's centre or the mark's first inked column remove the track. Presses on
    // the loudness's last column, 20 pixels further left, or on the box only report a lane click.
    // When the lane is hidden, no press removes, even on the mark.
    const Case cases[] = {
        {false, area.getCentre(), true},
        {false, {markInk.front(), 14}, true},
        {false, {loudnessInk.back(), 14}, false},
        {false, {loudnessInk.back() - 20, 14}, false},
        {false, {5, 10}, false},
        {true, area.getCentre(), false},
        {true, {100, 10}, false},
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh canvas, so the recorded vectors start empty.
        LaneOnCanvas pressed;
        pressed.lane.hasTrack = true;
        pressed.lane.loudness = -12.73;
        pressed.lane.hidden = c.hidden;
        clickAt (pressed.lane, c.at);

        // Every press gives exactly one of the two callbacks, never both.
        EXPECT_EQ (pressed.removed.size(), c.removes ? 1u : 0u) << c.hidden << " " << c.at.toString();
        EXPECT_EQ (pressed.clicked.size(), c.removes ? 0u : 1u) << c.hidden << " " << c.at.toString();
    }
}

TEST (Lane, TextsFollowTheWindowsZoom)
{
    // The same lane at the canvas scale of zoom 0.75 and zoom 2: the "x" and the name grow
    // with the window, so their ink spans grow by the same factor within a pixel or two.
    std::vector<int> markWidths, nameHeights;

    // At s = parentWidth / 1478, the 554-pixel parent gives s ≈ 0.375. That makes the lane 383 ×
    // 21 with its track area at 46, against 1024 × 58 and 124 at full scale.
    for (const auto& [parentWidth, zoomPercent] : {std::pair {554, 75}, std::pair {1478, 200}})
    {
        const auto s = (float) parentWidth / 1478.0f;
        LaneOnCanvas canvas;
        canvas.parent.setBounds (0, 0, parentWidth, 400);
        canvas.lane.setBounds (0, 0, (int) (1024 * s), (int) (58 * s));
        canvas.lane.trackAreaX = (int) (124 * s);
        canvas.lane.hasTrack = true;
        canvas.lane.trackName = "IIII";
        const auto image = canvas.render ("lane-texts-at-zoom-" + juce::String (zoomPercent));

        const auto right = canvas.lane.getWidth();
        // The mark is looked for in the last 60·s columns.
        const auto mark = inkedColumns (image, right - (int) (60 * s), right);
        ASSERT_FALSE (mark.empty());
        markWidths.push_back (mark.back() - mark.front() + 1);

        int top = -1, bottom = -1;

        // Rows are scanned over the first 200·s columns of the track area. The first row with ink
        // sets top and the last sets bottom, giving the upright strokes' height.
        for (int y = 2; y < image.getHeight() - 2; ++y)
            for (int x = canvas.lane.trackAreaX + 2; x < canvas.lane.trackAreaX + (int) (200 * s); ++x)
                if (isInk (image, x, y))
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }

        ASSERT_GE (top, 0);
        nameHeights.push_back (bottom - top + 1);
        // At both scales, the middle of the mark's ink must fall inside removeArea at half height.
        EXPECT_TRUE (canvas.lane.removeArea().contains (juce::Point<int> ((mark.front() + mark.back()) / 2, canvas.lane.getHeight() / 2)));
    }

    const auto ratio = 1478.0 / 554.0;
    // The ratio is about 2.67, so a 6-pixel mark at the small scale should be about 16 pixels at
    // the large one, within 3 pixels.
    EXPECT_NEAR (markWidths[1], markWidths[0] * ratio, 3.0);
    EXPECT_NEAR (nameHeights[1], nameHeights[0] * ratio, 3.0);
}

TEST (Lane, RightPressDoesNothing)
{
    LaneOnCanvas canvas;
    canvas.lane.hasTrack = true;
    // Right presses on the mark region and on the box fire neither callback.
    clickAt (canvas.lane, {500, 10}, juce::ModifierKeys::rightButtonModifier);
    clickAt (canvas.lane, {5, 10}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (canvas.removed.empty());
    EXPECT_TRUE (canvas.clicked.empty());
}

TEST (Lane, EmptyBoxFlashesGreyForEightPaintsAndOpensNoChooser)
{
    LaneOnCanvas canvas;
    // The press at (5, 10) lands on the empty lane's box.
    clickAt (canvas.lane, {5, 10});

    EXPECT_EQ (canvas.lane.chooser, nullptr);
    EXPECT_EQ (canvas.lane.flashCountdown, 8);

    // Nine paints are made: the first eight fill the patch with exact grey and the ninth does not,
    // so each paint uses up one count.
    for (int paint = 0; paint < 9; ++paint)
    {
        const auto image = canvas.render (paint == 0 ? "lane-flash" : juce::String());
        const auto grey = countPixels (image, boxCentreArea, juce::Colour (0xff9a9a9a), 0);
        EXPECT_EQ (grey, paint < 8 ? boxCentreArea.getWidth() * boxCentreArea.getHeight() : 0) << paint;
    }
}

TEST (Lane, EmptyTrackAreaOpensTheChooser)
{
    LaneOnCanvas canvas;
    // A press in an empty lane's track area opens a chooser instead of flashing.
    clickAt (canvas.lane, {200, 10});
    EXPECT_NE (canvas.lane.chooser, nullptr);
    EXPECT_EQ (canvas.lane.flashCountdown, 0);
    // The chooser is released and messages are pumped before the canvas goes away.
    canvas.lane.chooser.reset();
    pumpMessages (20);
}

TEST (Lane, HiddenWithWaveformsHiddenIsASolidCover)
{
    LaneOnCanvas canvas;
    canvas.lane.hasTrack = true;
    canvas.lane.hidden = true;
    canvas.lane.hideWaveform = true;
    canvas.lane.trackName = "secret.wav";
    const auto image = canvas.render ("lane-hidden-cover");

    // Every pixel from x 62 to the right edge, over the full height, is outline colour, so no name
    // ink shows through.
    const auto area = juce::Rectangle<int> (62, 0, 512 - 62, 29);
    EXPECT_EQ (countPixels (image, area, lightPalette[Palette::outline], 0), area.getWidth() * area.getHeight());
}

TEST (Lane, HiddenWithWaveformsShownDrawsTheSharedTimeScale)
{
    LaneOnCanvas canvas;
    const std::vector<float> peaks (512, 0.5f);
    canvas.lane.hasTrack = true;
    canvas.lane.hidden = true;
    canvas.lane.hideWaveform = false;
    canvas.lane.waveform = &peaks;
    canvas.lane.viewLength = 2000;
    canvas.lane.trackLength = 1000; // half as long as the longest track
    const auto image = canvas.render ("lane-waveform");

    // Half height D = (29 - 12) / 2 = 8.5; peak 0.5 gives 4.25 each side of the centre 14.5.
    const auto wave = lightPalette[Palette::text].withAlpha ((juce::uint8) 140);
    const auto expected = lightPalette[Palette::background].overlaidWith (wave);
    const auto areaWidth = 512 - 62;
    // Column 72 and column 285 lie inside the drawn left half, which ends at 62 + 225. Column 289
    // lies past it. Row 3 is above the band, whose top is at 14.5 − 4.25 ≈ 10.
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (62 + 10, 14), expected, 3));
    EXPECT_TRUE (nearlyEqual (image.getPixelAt (62 + areaWidth / 2 - 2, 14), expected, 3));
    EXPECT_EQ (image.getPixelAt (62 + areaWidth / 2 + 2, 14), lightPalette[Palette::background]);
    EXPECT_EQ (image.getPixelAt (62 + 10, 3), lightPalette[Palette::background]);
}

TEST (Lane, WithoutAViewLengthNoWaveformIsDrawn)
{
    LaneOnCanvas canvas;
    const std::vector<float> peaks (512, 1.0f);
    canvas.lane.hasTrack = true;
    canvas.lane.hidden = true;
    canvas.lane.hideWaveform = false;
    canvas.lane.waveform = &peaks;
    canvas.lane.trackLength = 1000;
    const auto image = canvas.render();

    // With viewLength left unset, the 440 × 25 inner area stays pure background even with
    // full-scale peaks.
    EXPECT_EQ (countPixels (image, {64, 2, 440, 25}, lightPalette[Palette::background], 0), 440 * 25);
}

TEST (Lane, UnmeasuredTrackGivesItsNameTheWiderSpace)
{
    // This is forty repeats of "wide ", 200 characters, long enough to run past either name limit.
    const auto longName = juce::String::repeatedString ("wide ", 40) + ".wav";

    for (const bool measured : {false, true})
    {
        LaneOnCanvas canvas;
        canvas.lane.hasTrack = true;
        canvas.lane.trackName = longName;
        // A loudness of −120 makes the lane treat the track as unmeasured.
        canvas.lane.loudness = measured ? -14.2 : -120.0;
        const auto image = canvas.render (measured ? "lane-measured" : "lane-unmeasured");

        // Name area ends at 62 + 10 + (450 - 20 - R); R = 40 unmeasured, 160 measured. The
        // strip between the two ends holds the name only when unmeasured, and the loudness
        // text (right-aligned before the last 24 pixels) starts further right.
        const juce::Rectangle<int> strip (62 + 10 + 270 + 4, 6, 40, 17);
        const auto inked = countPixels (image, strip, lightPalette[Palette::text], 60);

        if (measured)
            EXPECT_EQ (inked, 0);
        else
            EXPECT_GT (inked, 10);
    }
}

TEST (Lane, EmptyLaneShowsThePlusEvenWhileHidden)
{
    LaneOnCanvas canvas;
    canvas.lane.hidden = true;
    const auto image = canvas.render ("lane-empty-hidden");
    // The patch sits just right of the track area's start, where the plus is drawn.
    EXPECT_GT (countPixels (image, {70, 4, 16, 21}, lightPalette[Palette::text], 60), 3);
}
