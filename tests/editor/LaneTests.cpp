#include "EditorWindow.h"

#include "editor/LaneComponent.h"
#include "editor/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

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
        lane.setBounds (43, 139, 512, 29);
        lane.trackAreaX = 62;
        lane.boxWidth = 29;
        lane.letterWidth = 25;
        lane.letter = "B";
        lane.onFileChosen = [this] (int row, const juce::File& file)
        { chosen.push_back ({row, file}); };
        lane.onFilesChosen = [this] (const juce::Array<juce::File>& files)
        { chosenMany.push_back (files); };
        lane.onRemoveClicked = [this] (int row)
        { removed.push_back (row); };
        lane.onLaneClicked = [this] (int row)
        { clicked.push_back (row); };
    }

    ~LaneOnCanvas() { selectPalette (true); }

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
    LaneComponent lane{1};
    std::vector<std::pair<int, juce::File>> chosen;
    std::vector<juce::Array<juce::File>> chosenMany;
    std::vector<int> removed;
    std::vector<int> clicked;
};

const juce::Rectangle<int> boxCentreArea{10, 12, 9, 5};
const juce::Point<int> boxCentre{14, 14};
} // namespace

TEST (Lane, IsInterestedOnlyInAudioExtensionsOfAnyCase)
{
    LaneOnCanvas canvas;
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
    canvas.lane.filesDropped ({folder.file ("gone.wav").getFullPathName(), folder.folder().getFullPathName()}, 0, 0);
    EXPECT_TRUE (canvas.chosen.empty());
    EXPECT_TRUE (canvas.chosenMany.empty());
}

TEST (Lane, PressesOnALoadedLane)
{
    struct Case
    {
        bool hidden;
        int x;
        bool removes;
    };

    // The last 40 pixels remove the track while names show; hidden, they only select it.
    const Case cases[] = {{false, 500, true}, {false, 472, true}, {false, 471, false}, {false, 5, false}, {true, 500, false}, {true, 100, false}};

    for (const auto& c : cases)
    {
        LaneOnCanvas canvas;
        canvas.lane.hasTrack = true;
        canvas.lane.hidden = c.hidden;
        clickAt (canvas.lane, {c.x, 10});

        EXPECT_EQ (canvas.removed.size(), c.removes ? 1u : 0u) << c.hidden << " " << c.x;
        EXPECT_EQ (canvas.clicked.size(), c.removes ? 0u : 1u) << c.hidden << " " << c.x;
    }
}

TEST (Lane, RightPressDoesNothing)
{
    LaneOnCanvas canvas;
    canvas.lane.hasTrack = true;
    clickAt (canvas.lane, {500, 10}, juce::ModifierKeys::rightButtonModifier);
    clickAt (canvas.lane, {5, 10}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (canvas.removed.empty());
    EXPECT_TRUE (canvas.clicked.empty());
}

TEST (Lane, EmptyBoxFlashesGreyForEightPaintsAndOpensNoChooser)
{
    LaneOnCanvas canvas;
    clickAt (canvas.lane, {5, 10});

    EXPECT_EQ (canvas.lane.chooser, nullptr);
    EXPECT_EQ (canvas.lane.flashCountdown, 8);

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
    clickAt (canvas.lane, {200, 10});
    EXPECT_NE (canvas.lane.chooser, nullptr);
    EXPECT_EQ (canvas.lane.flashCountdown, 0);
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

    EXPECT_EQ (countPixels (image, {64, 2, 440, 25}, lightPalette[Palette::background], 0), 440 * 25);
}

TEST (Lane, UnmeasuredTrackGivesItsNameTheWiderSpace)
{
    const auto longName = juce::String::repeatedString ("wide ", 40) + ".wav";

    for (const bool measured : {false, true})
    {
        LaneOnCanvas canvas;
        canvas.lane.hasTrack = true;
        canvas.lane.trackName = longName;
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
    EXPECT_GT (countPixels (image, {70, 4, 16, 21}, lightPalette[Palette::text], 60), 3);
}
