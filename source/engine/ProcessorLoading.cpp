#include "engine/QuenlarAudioProcessor.h"

#include "analysis/Loudness.h"
#include "analysis/TruePeak.h"
#include "engine/RateConversion.h"
#include "engine/Waveform.h"

#include <cmath>
#include <new>

namespace
{
constexpr double crossfadeSeconds = 0.008;

/** The file decoded at its own rate: at most its first two channels, unconverted. */
struct DecodedFile
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 0.0;
};

/** Decodes a file without touching the processor, so playback goes on meanwhile. Refuses
    (returns false) a file no registered format reads, one without channels, samples or a
    usable rate, one too long for a buffer, and one whose samples cannot be given memory. */
bool decode (juce::AudioFormatManager& formats, const juce::File& file, double hostRate, DecodedFile& result)
{
    if (!file.existsAsFile())
        return false;

    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return false;

    const auto channels = (int) std::min (reader->numChannels, 2u);
    const auto fileLength = reader->lengthInSamples;
    const auto rate = reader->sampleRate;

    // A length beyond a 32-bit count would be cut to a wrong length by the buffer, and a
    // rate that is not a finite positive number cannot be converted.
    if (channels == 0 || !RateConversion::fitsBuffer (fileLength) || !(rate > 0.0) || !std::isfinite (rate))
        return false;

    if (!RateConversion::fitsBuffer (RateConversion::convertedLength ((int) fileLength, rate, hostRate)))
        return false;

    try
    {
        result.audio.setSize (channels, (int) fileLength);
        result.audio.clear();

        // Samples the reader cannot deliver (a truncated file) stay silent, so the read's
        // result does not matter.
        reader->read (result.audio.getArrayOfWritePointers(), channels, 0, (int) fileLength);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    result.sampleRate = rate;
    return true;
}
} // namespace

bool QuenlarAudioProcessor::loadTrack (int slot, const juce::File& file)
{
    if (slot < 0 || slot >= numSlots || !(hostSampleRate > 0.0))
        return false;

    DecodedFile decoded;

    if (!decode (formatManager, file, hostSampleRate, decoded))
        return false;

    playing.store (false);
    stopAnalysis();

    // The incoming track is completed beside the slot and swapped in only when nothing can
    // fail any more, so that a refusal leaves the old track in place. The old track is freed
    // after the lock is released.
    TrackSlot incoming;

    {
        const juce::ScopedLock lock (audioLock);

        try
        {
            incoming.fileAudio = std::move (decoded.audio);
            incoming.fileSampleRate = decoded.sampleRate;
            incoming.name = file.getFileName();
            incoming.file = file;
            incoming.loaded = true;

            convertToHostRate (incoming);

            if (!incoming.loaded)
                return false;

            incoming.waveform = Waveform::computePeaks (incoming.playAudio);
            incoming.loudness = measureIntegratedLoudness (incoming.playAudio, hostSampleRate);
            incoming.truePeak = measureTruePeak (incoming.playAudio, hostSampleRate);
        }
        catch (const std::bad_alloc&)
        {
            return false;
        }

        std::swap (slots[(size_t) slot], incoming);
        trackGain[(size_t) slot].store (1.0f);
        matchReady.store (false);
        resetGains();
        analysisStatus.store (0);
    }

    return true;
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
