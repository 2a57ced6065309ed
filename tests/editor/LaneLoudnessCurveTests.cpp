// The short-term loudness curve across a lane, and where the window shows the figures.
#include "EditorWindow.h"

#include "editor/LaneComponent.h"
#include "editor/LoudnessFiguresText.h"
#include "look/Palette.h"
#include "support/ComponentTesting.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** A lane laid out as the default window lays out a row, holding a 20 s track at 48 kHz
    whose short-term loudness rises from -50 to -10 LUFS and falls back. */
struct CurveLane
{
    CurveLane()
    {
        parent.setBounds (0, 0, 739, 240);
        parent.addAndMakeVisible (lane);
        lane.setBounds (43, 139, 512, 29);
        lane.trackAreaX = 62;
        lane.boxWidth = 29;
        lane.letterWidth = 25;
        lane.letter = "A";
        lane.hasTrack = true;
        lane.trackName = "rising.wav";
        lane.loudness = -20.0;
        lane.viewLength = 20 * 48000;
        lane.trackLength = 20 * 48000;
        lane.curveStep = 4800.0;

        for (int k = 0; k < 200; ++k)
            curve.push_back (k < 100 ? -50.0f + 0.4f * (float) k : -10.0f - 0.4f * (float) (k - 100));

        lane.loudnessCurve = &curve;
    }

    juce::Image render (const juce::String& name)
    {
        juce::Image image (juce::Image::ARGB, lane.getWidth(), lane.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll ((*currentPalette)[Palette::background]);
        lane.paintEntireComponent (g, true);
        saveForInspection (image, name);
        return image;
    }

    /** Accent-coloured pixels in a column band of the track area, top half and bottom half. */
    std::pair<int, int> curveInk (const juce::Image& image, int fromX, int width) const
    {
        const auto accent = (*currentPalette)[Palette::accent];
        const auto h = lane.getHeight();
        return {countPixels (image, {fromX, 0, width, h / 2}, accent, 40),
                countPixels (image, {fromX, h / 2, width, h - h / 2}, accent, 40)};
    }

    juce::Component parent;
    LaneComponent lane{0};
    std::vector<float> curve;
};
} // namespace

TEST (LaneLoudnessCurve, FollowsTheTracksShortTermLoudnessAcrossTheLane)
{
    CurveLane canvas;
    const auto image = canvas.render ("lane-loudness-curve");

    // Quiet at both ends (low in the lane), loud in the middle (high in the lane).
    const auto start = canvas.curveInk (image, 64, 30);
    const auto middle = canvas.curveInk (image, 62 + 225 - 15, 30);
    EXPECT_GT (start.second, 0);
    EXPECT_EQ (start.first, 0);
    EXPECT_GT (middle.first, 0);
    EXPECT_EQ (middle.second, 0);

    // Played 40 dB quieter after a match, the middle sinks to the lower half.
    canvas.lane.waveformGain = 0.01f;
    const auto lowered = canvas.curveInk (canvas.render ("lane-loudness-curve-matched-down"), 62 + 225 - 15, 30);
    EXPECT_EQ (lowered.first, 0);
    EXPECT_GT (lowered.second, 0);
}

TEST (LaneLoudnessCurve, IsHiddenWithTheWaveformWhileNamesAreHidden)
{
    struct Case
    {
        const char* name;
        bool hidden, hideWaveform, curveShown;
    };

    const Case cases[] = {
        {"lane-loudness-curve-names-shown", false, true, true},
        {"lane-loudness-curve-blind-waveforms-shown", true, false, true},
        {"lane-loudness-curve-blind-waveforms-hidden", true, true, false},
    };

    for (const auto& c : cases)
    {
        CurveLane canvas;
        canvas.lane.hidden = c.hidden;
        canvas.lane.hideWaveform = c.hideWaveform;
        const auto ink = canvas.curveInk (canvas.render (c.name), 62 + 225 - 15, 30);
        EXPECT_EQ (ink.first > 0, c.curveShown) << c.name;
    }
}

TEST (LaneLoudnessCurve, UnmeasurableTrackInAMatchSaysItIsNotMatched)
{
    CurveLane canvas;
    canvas.lane.loudnessCurve = nullptr;
    canvas.lane.loudness = -120.0;
    const auto before = countPixels (canvas.render ("lane-matched"), {300, 4, 160, 21}, lightPalette[Palette::text], 60);
    canvas.lane.notMatched = true;
    const auto after = countPixels (canvas.render ("lane-not-matched"), {300, 4, 160, 21}, lightPalette[Palette::text], 60);
    EXPECT_EQ (before, 0);
    EXPECT_GT (after, 20);
}

TEST (LaneLoudnessCurve, InfoViewTextGivesEveryMeasuredFigure)
{
    TrackSlot::Measurements figures;
    figures.loudness = -14.2;
    figures.truePeak = -0.8;
    figures.momentaryMax = -9.87;
    figures.shortTermMax = -11.5;
    figures.loudnessRange = 6.25;
    EXPECT_EQ (describeFigures (figures),
               "Loudness -14.20 LUFS, momentary max -9.87 LUFS, short-term max -11.50 LUFS, range 6.25 LU, PLR 13.40 dB");

    figures.loudnessRange = TrackSlot::unmeasured;
    figures.loudness = TrackSlot::unmeasured;
    EXPECT_EQ (describeFigures (figures), "momentary max -9.87 LUFS, short-term max -11.50 LUFS");
    EXPECT_EQ (describeFigures ({}), "");
}
