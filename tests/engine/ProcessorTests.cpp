/*
 * Tests the processor's initial state, its registered audio formats and fixed host-facing answers,
 * and its transport, gain and track-removal rules. Tests that need playback use a prepared
 * processor and fill slots with ramps through load. ProcessorTestAccess reaches internal state,
 * such as position, gains, match flags and analysis status, so cases can be set up directly.
 * Expected gains follow decibel-to-linear conversion, worked out beside each case.
 */
#include "decoding/Mp3Format.h"
#include "sessionstate/SessionStateFormat.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

namespace
{
// Fills the slot with a ramp of the given number of samples, with two channels unless told
// otherwise.
void load (QuenlarAudioProcessor& processor, int slot, int samples, int channels = 2)
{
    fillSlot (processor, slot, makeRamp (channels, samples));
}
} // namespace

// Every slot starts unloaded and without audio, with loudness and true peak at -120 and a track
// gain of 0. A value of -1 stands for no current or target slot.
TEST (Processor, StartsEmptyWithTheDocumentedInitialState)
{
    QuenlarAudioProcessor processor;

    for (int i = 0; i < numSlots; ++i)
    {
        const auto& slot = ProcessorTestAccess::slot (processor, i);
        EXPECT_FALSE (slot.loaded);
        EXPECT_EQ (slot.playAudio.getNumChannels(), 0);
        EXPECT_EQ (slot.playAudio.getNumSamples(), 0);
        EXPECT_EQ (slot.loudness, -120.0);
        EXPECT_EQ (slot.truePeak, -120.0);
        EXPECT_EQ (processor.trackGain (i), 0.0f);
    }

    EXPECT_EQ (processor.getHostSampleRate(), QuenlarAudioProcessor::defaultSampleRate);
    EXPECT_EQ (QuenlarAudioProcessor::defaultSampleRate, 48000.0);
    EXPECT_EQ (processor.currentSlot(), -1);
    EXPECT_EQ (processor.targetSlot(), -1);
    EXPECT_EQ (processor.outputGain(), 1.0f);
    EXPECT_EQ (processor.matchedLoudness(), -120.0);
    EXPECT_EQ (processor.analysisStatus(), AnalysisStatus::idle);
    EXPECT_TRUE (processor.playFromStart());
    EXPECT_FALSE (processor.blindMode());
    EXPECT_EQ (processor.getPlayLength(), 0);
    EXPECT_EQ (processor.getFirstLoadedSlot(), -1);
}

// Checks the first four registered format names in order, and that .mp3 maps to some format on
// every platform.
TEST (Processor, RegistersTheFormatsInLoadingOrder)
{
    QuenlarAudioProcessor processor;
    juce::StringArray names;

    for (int i = 0; i < processor.getFormatManager().getNumKnownFormats(); ++i)
        names.add (processor.getFormatManager().getKnownFormat (i)->getFormatName());

    ASSERT_GE (names.size(), 5);
    EXPECT_EQ (names[0], "WAV file");
    EXPECT_EQ (names[1], "AIFF file");
    EXPECT_EQ (names[2], "FLAC file");
    EXPECT_EQ (names[3], "Ogg-Vorbis file");
    EXPECT_TRUE (processor.getFormatManager().findFormatForFileExtension (".mp3") != nullptr);

#if ! JUCE_WINDOWS
    // Every MP3 goes to the libmpg123 reader; the framework's own is never offered one.
    ASSERT_EQ (names.size(), 5);
    // Off Windows, the .mp3 lookup must return an Mp3Format, the fifth and last registered format.
    EXPECT_NE (dynamic_cast<Mp3Format*> (processor.getFormatManager().findFormatForFileExtension (".mp3")), nullptr);
#endif
}

// The single program is named Default for any index, even one past the only program.
TEST (Processor, ReportsTheFixedHostFacingProperties)
{
    QuenlarAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Quenlar");
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getProgramName (42), "Default");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    // A fresh processor saves an empty session, in a block of a few dozen bytes.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // The saved block must decode with SessionStateFormat; a fresh processor yields no tracks.
    const auto session = SessionStateFormat::decode (state.getData(), state.getSize());
    ASSERT_TRUE (session.has_value());
    EXPECT_TRUE (session->tracks.empty());
    EXPECT_LT (state.getSize(), 128u);
}

// With nothing loaded, start does not play and no slot gets selected.
TEST (Transport, StartWithoutTracksDoesNothing)
{
    auto processor = makePreparedProcessor();
    processor->startPlayback();
    EXPECT_FALSE (processor->playing());
    EXPECT_EQ (processor->currentSlot(), -1);
}

// With slots 3 and 6 filled and none selected, start picks 3, the lowest loaded slot, as both
// current and target.
TEST (Transport, StartSelectsTheFirstLoadedTrackWhenNoneSounds)
{
    auto processor = makePreparedProcessor();
    load (*processor, 3, 1000);
    load (*processor, 6, 1000);
    processor->startPlayback();
    EXPECT_TRUE (processor->playing());
    EXPECT_EQ (processor->currentSlot(), 3);
    EXPECT_EQ (processor->targetSlot(), 3);
}

// With playFromStart off, stopping at 48000 stores that position as the cue and marks it set, so
// the next start resumes at 48000.
TEST (Transport, ResumesWhereItStoppedWithoutPlayFromStart)
{
    auto processor = makePreparedProcessor();
    load (*processor, 0, 96000);
    processor->setPlayFromStart (false);
    processor->startPlayback();
    ProcessorTestAccess::setPosition (*processor, 48000);
    processor->stopPlayback();
    EXPECT_EQ (processor->cuePosition(), 48000);
    EXPECT_TRUE (processor->cueSet());

    processor->startPlayback();
    EXPECT_EQ (processor->position(), 48000);
}

// With playFromStart on, stopping keeps 48000 only as the resume position and sets no cue, so
// start begins at 0. An explicit cue of 1234 then takes precedence on the next start.
TEST (Transport, PlayFromStartBeginsAtZeroOrAtTheCue)
{
    auto processor = makePreparedProcessor();
    load (*processor, 0, 96000);
    processor->startPlayback();
    ProcessorTestAccess::setPosition (*processor, 48000);
    processor->stopPlayback();
    EXPECT_FALSE (processor->cueSet());
    EXPECT_EQ (ProcessorTestAccess::resumePosition (*processor), 48000);

    processor->startPlayback();
    EXPECT_EQ (processor->position(), 0);

    processor->stopPlayback();
    processor->setCuePosition (1234);
    processor->startPlayback();
    EXPECT_EQ (processor->position(), 1234);
}

// returnToStart stops playback and zeroes the cue, the resume position and the playhead together,
// and clears the cue flag.
TEST (Transport, ReturnToStartClearsCueAndPosition)
{
    auto processor = makePreparedProcessor();
    load (*processor, 0, 1000);
    processor->setCuePosition (500);
    processor->startPlayback();
    processor->returnToStart();
    EXPECT_FALSE (processor->playing());
    EXPECT_FALSE (processor->cueSet());
    EXPECT_EQ (processor->cuePosition(), 0);
    EXPECT_EQ (ProcessorTestAccess::resumePosition (*processor), 0);
    EXPECT_EQ (processor->position(), 0);
}

// The play length is the longest loaded track: 100 here, from tracks of 100 and 80. Cues clamp to
// 0..100 inclusive, so -5 gives 0 and 5000 gives 100, and each call marks the cue as set.
TEST (Transport, CuePositionIsClampedToTheTimeline)
{
    struct Case { int64_t requested, expected; };
    const Case cases[] { { -5, 0 }, { 0, 0 }, { 40, 40 }, { 100, 100 }, { 5000, 100 } };

    auto processor = makePreparedProcessor();
    load (*processor, 0, 100);
    load (*processor, 1, 80);
    EXPECT_EQ (processor->getPlayLength(), 100);

    for (const auto& c : cases)
    {
        processor->setCuePosition (c.requested);
        EXPECT_EQ (processor->cuePosition(), c.expected) << c.requested;
        EXPECT_TRUE (processor->cueSet());
    }
}

// While stopped, a cue leaves the playhead at 10. Once playing, a cue of 700 moves the playhead
// there at once.
TEST (Transport, CueMovesThePlayheadOnlyWhilePlaying)
{
    auto processor = makePreparedProcessor();
    load (*processor, 0, 1000);
    ProcessorTestAccess::setPosition (*processor, 10);
    processor->setCuePosition (300);
    EXPECT_EQ (processor->position(), 10);

    processor->startPlayback();
    processor->setCuePosition (700);
    EXPECT_EQ (processor->position(), 700);
}

// resetGains gives 1.0 to loaded slots 0 and 3 and 0 to every other slot. It puts output gain and
// ceiling back to 1, clears matchApplied, and leaves matchReady as it was.
TEST (Gains, ResetGivesUnityToLoadedSlotsOnly)
{
    auto processor = makePreparedProcessor();
    load (*processor, 0, 100);
    load (*processor, 3, 100);
    ProcessorTestAccess::setOutputGain (*processor, 0.3f);
    ProcessorTestAccess::setOutputGainCeiling (*processor, 0.7f);
    ProcessorTestAccess::setMatchApplied (*processor, true);
    ProcessorTestAccess::setMatchReady (*processor, true);

    processor->resetGains();

    for (int i = 0; i < numSlots; ++i)
        EXPECT_EQ (processor->trackGain (i), (i == 0 || i == 3) ? 1.0f : 0.0f) << i;

    EXPECT_EQ (processor->outputGain(), 1.0f);
    EXPECT_EQ (processor->outputGainCeiling(), 1.0f);
    EXPECT_FALSE (processor->matchApplied());
    EXPECT_TRUE (processor->matchReady());
}

// applyMatch converts each loaded slot's matchGainDb to a linear gain: 6 dB gives 10^(6/20) ≈
// 1.99526. Both -150 and -100 give exactly 0, so -100 itself mutes. Empty slot 5 stays at 0
// despite its 3 dB. Output gain and ceiling both take the makeup gain of 0.8.
TEST (Gains, ApplyMatchConvertsDecibelsAndMutesBelowMinusHundred)
{
    auto processor = makePreparedProcessor();
    load (*processor, 0, 100);
    load (*processor, 1, 100);
    load (*processor, 2, 100);
    ProcessorTestAccess::slot (*processor, 0).matchGainDb = 6.0;
    ProcessorTestAccess::slot (*processor, 1).matchGainDb = -150.0;
    ProcessorTestAccess::slot (*processor, 2).matchGainDb = -100.0;
    ProcessorTestAccess::slot (*processor, 5).matchGainDb = 3.0; // empty slot
    ProcessorTestAccess::setMatchMakeupGain (*processor, 0.8f);

    processor->applyMatch();

    EXPECT_NEAR (processor->trackGain (0), 1.99526f, 1e-5f);
    EXPECT_EQ (processor->trackGain (1), 0.0f);
    EXPECT_EQ (processor->trackGain (2), 0.0f);
    EXPECT_EQ (processor->trackGain (5), 0.0f);
    EXPECT_EQ (processor->outputGain(), 0.8f);
    EXPECT_EQ (processor->outputGainCeiling(), 0.8f);
    EXPECT_TRUE (processor->matchApplied());
}

// The output level is the target relative to the matched loudness of -14. For example, -20 gives
// 10^(-6/20) ≈ 0.501187, while -10 would be +4 dB but is capped at the ceiling of 1.0. A target of
// -300 gives a gain within 1e-5 of 0.
TEST (Gains, OutputLevelIsRelativeToTheMatchAndNeverAboveTheCeiling)
{
    struct Case { double target; float expected; };
    const Case cases[] { { -20.0, 0.501187f }, { -10.0, 1.0f }, { -14.0, 1.0f }, { -300.0, 0.0f } };

    auto processor = makePreparedProcessor();
    ProcessorTestAccess::setMatchedLoudness (*processor, -14.0);
    ProcessorTestAccess::setOutputGainCeiling (*processor, 1.0f);

    for (const auto& c : cases)
    {
        processor->setOutputLevel (c.target);
        EXPECT_NEAR (processor->outputGain(), c.expected, 1e-5f) << c.target;
    }
}

// Removing one of three matched tracks clears only that slot. It stops playback, drops matchReady
// and returns analysis to idle, but keeps the other gains, the output gain and matchApplied. The
// target stays at 1 even though that slot is now empty.
TEST (Tracks, RemoveClearsTheSlotAndKeepsTheMatchOfTheTracksThatRemain)
{
    auto processor = makePreparedProcessor();
    load (*processor, 1, 100);
    load (*processor, 2, 100);
    load (*processor, 4, 100);
    ProcessorTestAccess::slot (*processor, 2).matchGainDb = -6.0;
    ProcessorTestAccess::slot (*processor, 4).matchGainDb = -3.0;
    ProcessorTestAccess::setMatchMakeupGain (*processor, 0.8f);
    processor->applyMatch();
    ProcessorTestAccess::setMatchReady (*processor, true);
    ProcessorTestAccess::setAnalysisStatus (*processor, AnalysisStatus::finished);
    processor->setTargetSlot (1);
    processor->startPlayback();
    // Captured before the removal, to show that slot 2's matched gain is not recomputed.
    const auto matchedGain = processor->trackGain (2);

    processor->removeTrack (1);

    EXPECT_FALSE (ProcessorTestAccess::slot (*processor, 1).loaded);
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 1).playAudio.getNumSamples(), 0);
    EXPECT_EQ (processor->trackGain (1), 0.0f);
    EXPECT_EQ (processor->trackGain (2), matchedGain);
    EXPECT_EQ (processor->outputGain(), 0.8f);
    EXPECT_TRUE (processor->matchApplied());
    EXPECT_FALSE (processor->playing());
    EXPECT_FALSE (processor->matchReady());
    EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::idle);
    EXPECT_EQ (processor->targetSlot(), 1);

    // One track left has nothing to be matched to: the match goes, gains and flag together.
    processor->removeTrack (4);

    EXPECT_FALSE (processor->matchApplied());
    EXPECT_EQ (processor->trackGain (2), 1.0f);
    EXPECT_EQ (processor->outputGain(), 1.0f);
    EXPECT_EQ (processor->outputGainCeiling(), 1.0f);
}

// Indices -1, 10 and 99 are ignored entirely: playback, the loaded slot and the analysis status
// all stay as they were.
TEST (Tracks, RemoveOutOfRangeChangesNothing)
{
    auto processor = makePreparedProcessor();
    load (*processor, 0, 100);
    processor->startPlayback();
    ProcessorTestAccess::setAnalysisStatus (*processor, AnalysisStatus::finished);

    for (const auto slot : { -1, 10, 99 })
        processor->removeTrack (slot);

    EXPECT_TRUE (processor->playing());
    EXPECT_TRUE (ProcessorTestAccess::slot (*processor, 0).loaded);
    EXPECT_EQ (processor->analysisStatus(), AnalysisStatus::finished);
}

// resetSession unloads all five tracks, stops playback, and clears blind mode, the export name,
// the cue and both slot selections.
TEST (Tracks, ResetSessionEmptiesEverything)
{
    auto processor = makePreparedProcessor();

    for (int i = 0; i < 5; ++i)
        load (*processor, i, 100 + i);

    processor->setBlindMode (true);
    processor->setExportName ("Mix");
    processor->setCuePosition (50);
    processor->startPlayback();

    processor->resetSession();

    EXPECT_EQ (processor->getNumLoadedTracks(), 0);
    EXPECT_FALSE (processor->playing());
    EXPECT_FALSE (processor->blindMode());
    EXPECT_FALSE (processor->cueSet());
    EXPECT_EQ (processor->cuePosition(), 0);
    EXPECT_EQ (processor->targetSlot(), -1);
    EXPECT_EQ (processor->currentSlot(), -1);
    EXPECT_TRUE (processor->exportName().isEmpty());
}

// setZoom stores any value, but getWindowZoom replaces 0, 50 and NaN with 1.0 while passing 0.75,
// 1.25 and 2.0 through. Each expected value is a plain number, so the NaN case compares cleanly.
TEST (Processor, UnusableZoomFallsBackToOneForTheWindow)
{
    struct Case { float stored, used; };
    const Case cases[] { { 1.25f, 1.25f }, { 0.0f, 1.0f }, { 0.75f, 0.75f }, { 50.0f, 1.0f },
                         { std::numeric_limits<float>::quiet_NaN(), 1.0f }, { 2.0f, 2.0f } };

    QuenlarAudioProcessor processor;

    for (const auto& c : cases)
    {
        processor.setZoom (c.stored);
        EXPECT_EQ (processor.getWindowZoom(), c.used) << c.stored;
    }
}
