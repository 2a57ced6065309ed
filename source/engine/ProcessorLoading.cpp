#include "engine/QuenlarAudioProcessor.h"

#include "analysis/Loudness.h"
#include "analysis/TruePeak.h"
#include "engine/FiniteSamples.h"
#include "engine/RateConversion.h"
#include "engine/TrackDecoder.h"
#include "engine/Waveform.h"

#include <cmath>
#include <new>

namespace
{
constexpr double crossfadeSeconds = 0.008;
} // namespace

bool QuenlarAudioProcessor::loadTrack (int slot, const juce::File& file)
{
    // Nothing a file holds may throw into the host: every failure becomes a refusal.
    try
    {
        lastLoadFailure = LoadFailure::notAudio;

        if (slot < 0 || slot >= numSlots || !(hostSampleRate > 0.0))
            return false;

        DecodedTrack decoded;
        lastLoadFailure = TrackDecoder::decode (formatManager, file, hostSampleRate, decoded);

        if (lastLoadFailure != LoadFailure::none)
            return false;

        playing.store (false);
        stopAnalysis();

        // The incoming track is completed beside the slot and swapped in only when nothing
        // can fail any more, so that a refusal leaves the old track in place. The old track
        // is freed after the lock is released.
        TrackSlot incoming;

        {
            const juce::ScopedLock lock (audioLock);

            incoming.fileAudio = std::move (decoded.audio);
            incoming.fileSampleRate = decoded.sampleRate;
            incoming.name = file.getFileName();
            incoming.file = file;
            incoming.loaded = true;

            convertToHostRate (incoming);

            if (!incoming.loaded)
            {
                lastLoadFailure = LoadFailure::tooLong;
                return false;
            }

            // Finite samples far beyond full scale can still overflow in the interpolation.
            if (!FiniteSamples::allFinite (incoming.playAudio))
            {
                lastLoadFailure = LoadFailure::invalidSamples;
                return false;
            }

            incoming.waveform = Waveform::computePeaks (incoming.playAudio);
            incoming.loudness = measureIntegratedLoudness (incoming.playAudio, hostSampleRate);
            incoming.truePeak = measureTruePeak (incoming.playAudio, hostSampleRate);

            std::swap (slots[(size_t) slot], incoming);
            trackGain[(size_t) slot].store (1.0f);
            trackOffset[(size_t) slot].store (0);
            matchReady.store (false);
            resetGains();
            analysisStatus.store (0);
        }

        lastLoadFailure = LoadFailure::none;
        return true;
    }
    catch (const std::bad_alloc&)
    {
        lastLoadFailure = LoadFailure::outOfMemory;
    }
    catch (...)
    {
        lastLoadFailure = LoadFailure::notAudio;
    }

    return false;
}

LoadFailure QuenlarAudioProcessor::getLastLoadFailure() const
{
    return lastLoadFailure;
}

void QuenlarAudioProcessor::convertToHostRate (TrackSlot& slot)
{
    const auto rate = hostSampleRate.load();

    if (!slot.loaded || !(slot.fileSampleRate > 0.0) || !(rate > 0.0))
        return;

    // A track that cannot be held at this rate is emptied rather than left playing at the
    // wrong speed.
    if (!RateConversion::convert (slot.fileAudio, slot.fileSampleRate, rate, slot.playAudio))
        slot.clear();
}

void QuenlarAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // Neither a crossfade length nor a conversion can be made from an infinite rate.
    if (!(sampleRate > 0.0) || !std::isfinite (sampleRate))
        return;

    const auto oldRate = hostSampleRate.load();
    fadeLength.store ((int) std::llround (sampleRate * crossfadeSeconds));

    if (std::abs (sampleRate - oldRate) <= RateConversion::copyTolerance)
    {
        hostSampleRate.store (sampleRate);
        return;
    }

    // A job measuring at the old rate would publish a match for audio that is about to be
    // replaced, so it ends first; ending it also frees audioLock sooner than its
    // measurement would.
    stopAnalysis();

    const juce::ScopedLock lock (audioLock);
    hostSampleRate.store (sampleRate);
    rateConversions.fetch_add (1);

    for (auto& slot : slots)
        if (slot.loaded)
            convertToHostRate (slot);

    if (oldRate > 0.0)
        rescalePositions (oldRate, sampleRate);

    // Gains measured at the old rate no longer describe the tracks, so the match goes as a
    // whole: flags, track gains and output gain together.
    playing.store (false);
    matchReady.store (false);
    resetGains();
    analysisStatus.store (0);
}
