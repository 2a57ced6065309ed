#include "EditorWindow.h"

#include "analysis/AnalysisStatus.h"
#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/LoadWaiting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
/** Runs the message loop until the analysis job has left the running state, for at most a
    generous bound so that a hung worker fails the test instead of hanging it. */
AnalysisStatus waitForAnalysis (QuenlarAudioProcessor& processor)
{
    for (int i = 0; i < 3000 && (processor.analysisStatus() == AnalysisStatus::running || processor.analysisStatus() == AnalysisStatus::idle); ++i)
        pumpMessages (5);

    return processor.analysisStatus();
}

/** Renders a few blocks through the processor, as the host would while playing. */
void renderBlocks (QuenlarAudioProcessor& processor, int blocks)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int i = 0; i < blocks; ++i)
        processor.processBlock (buffer, midi);
}
} // namespace

TEST (EndToEnd, LoadMatchBlindShuffleStepSeekPlayAndReset)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    int step = 0;
    const auto picture = [&] (const juce::String& what)
    {
        window.tick();
        return window.snapshot ("end-to-end-" + juce::String (++step).paddedLeft ('0', 2) + "-" + what);
    };

    // Three real files of different loudness, dropped at once onto the two empty rows.
    const TemporaryFolder folder;
    juce::StringArray paths;
    const float amplitudes[] = {0.5f, 0.25f, 0.125f};

    for (int i = 0; i < 3; ++i)
    {
        const auto file = folder.file ("take" + juce::String (i + 1) + ".wav");
        ASSERT_TRUE (writeWavFile (file, makeSine (2, 48000, 48000.0, 440.0 + 110.0 * i, amplitudes[i]), 48000.0, 24));
        paths.add (file.getFullPathName());
    }

    window.lane (0).filesDropped (paths, 0, 0);
    ASSERT_TRUE (waitForLoads (window.processor()));
    ASSERT_EQ (processor.getNumLoadedTracks(), 3);
    ASSERT_EQ (editor.lanes.size(), 3u);
    picture ("loaded");
    EXPECT_EQ (processor.targetSlot(), 0);
    EXPECT_EQ (window.lane (2).trackName, "take3.wav");
    EXPECT_GT (window.lane (0).loudness, -120.0);

    // Match LUFS: the status box shows at once and holds after the job ends.
    window.click (window.centreOf (editor.matchButton));
    EXPECT_TRUE (editor.statusOverlay.isVisible());
    picture ("analyzing");
    ASSERT_EQ (waitForAnalysis (processor), AnalysisStatus::finished);
    window.tick();
    EXPECT_TRUE (editor.statusOverlay.isVisible());
    EXPECT_TRUE (analysisStatusText (AnalysisStatus::finished, processor.matchedLoudness()).startsWith ("Matched -"));
    EXPECT_TRUE (processor.matchApplied());
    const auto statusImage = picture ("matched");
    EXPECT_EQ (pixelAt (statusImage, {(editor.getWidth() - 180) / 2 + 1, (editor.getHeight() - 48) / 2 + 1}),
               lightPalette[Palette::text]);
    window.tick (10);
    EXPECT_FALSE (editor.statusOverlay.isVisible());
    EXPECT_TRUE (editor.matchButton.getToggleState());
    EXPECT_DOUBLE_EQ (window.lane (0).loudness, -120.0);

    // The quietest track sets the loudness: the loudest is turned down by about 12 dB.
    EXPECT_LT (processor.trackGain (0), processor.trackGain (2));
    const auto matchedImage = picture ("matched-settled");
    EXPECT_EQ (pixelAt (matchedImage, editor.matchButton.getBounds().getCentre()), lightPalette[Palette::matchOn]);

    // Blind and shuffle: names go, the selected row keeps its letter.
    window.click (window.centreOf (editor.blindButton));
    EXPECT_TRUE (processor.blindMode());
    EXPECT_EQ (processor.getBlindState().getRowOrder().size(), 10u);
    const auto blindImage = picture ("blind");
    EXPECT_TRUE (window.lane (1).hidden);
    EXPECT_EQ (pixelAt (blindImage, editor.blindButton.getBounds().getCentre()), lightPalette[Palette::blindOn]);

    const auto selectedRow = processor.getBlindState().rowForSlot (processor.targetSlot());
    window.click (window.centreOf (editor.shuffleButton));
    EXPECT_EQ (processor.getBlindState().rowForSlot (processor.targetSlot()), selectedRow);
    picture ("shuffled");

    // Next and previous walk the rows, not the slots.
    window.click (window.centreOf (editor.nextButton));
    EXPECT_EQ (processor.getBlindState().rowForSlot (processor.targetSlot()), (selectedRow + 1) % 3);
    window.click (window.centreOf (editor.previousButton));
    EXPECT_EQ (processor.getBlindState().rowForSlot (processor.targetSlot()), selectedRow);
    picture ("stepped");

    // Seek by pressing on the line and dragging it to the middle of the timeline.
    window.tick();
    const auto lineX = editor.playheadOverlay.getPlayheadX();
    const auto rowY = window.lane (1).getBounds().getCentreY();
    window.drag ({lineX, rowY}, {{editor.waveformX + editor.waveformWidth / 2, rowY}});
    EXPECT_EQ (processor.cuePosition(), 24000);
    picture ("seeked");

    // Play from the cue, let the host render a little, then stop.
    window.click (window.centreOf (editor.playButton));
    EXPECT_TRUE (processor.playing());
    renderBlocks (processor, 10);
    EXPECT_EQ (processor.position(), 24000 + 10 * 512);
    const auto playingImage = picture ("playing");
    EXPECT_EQ (editor.playheadOverlay.getPlayheadX(), editor.waveformX + (int) (editor.waveformWidth * (29120.0 / 48000.0)));
    EXPECT_TRUE (editor.playButton.getToggleState());
    EXPECT_EQ (pixelAt (playingImage, editor.playButton.getBounds().getCentre().translated (-3, 0)), lightPalette[Palette::accent]);

    window.click (window.centreOf (editor.stopButton));
    EXPECT_FALSE (processor.playing());
    picture ("stopped");

    // A second Match LUFS press switches the match off and the gains back to unity.
    window.click (window.centreOf (editor.matchButton));
    EXPECT_FALSE (processor.matchApplied());

    for (int slot = 0; slot < 3; ++slot)
        EXPECT_FLOAT_EQ (processor.trackGain (slot), 1.0f) << slot;

    EXPECT_FLOAT_EQ (processor.outputGain(), 1.0f);
    picture ("match-off");
    EXPECT_FALSE (editor.matchButton.getToggleState());

    // Names shown again: the rows keep their shuffled order.
    window.click (window.centreOf (editor.blindButton));
    EXPECT_FALSE (processor.blindMode());
    picture ("names-shown");
    EXPECT_FALSE (window.lane (0).hidden);
}
