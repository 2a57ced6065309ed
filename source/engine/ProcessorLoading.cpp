#include "engine/QuenlarAudioProcessor.h"

#include "engine/RateConversion.h"
#include "loading/TrackBuilder.h"
#include "loading/TrackLoader.h"

#include <cmath>
#include <new>

namespace
{
constexpr double crossfadeSeconds = 0.008;
constexpr int maxBuildAttempts = 3;
} // namespace

bool QuenlarAudioProcessor::loadTrack (int slot, const juce::File& file)
{
    lastLoadFailure = LoadFailure::notAudio;

    if (slot < 0 || slot >= numSlots)
        return false;

    trackLoader->cancel (slot);

    // A rate change while the track was built makes it worthless; building again at the new
    // rate settles it unless the host keeps changing rates.
    for (int attempt = 0; attempt < maxBuildAttempts; ++attempt)
    {
        const auto rate = hostSampleRate.load();
        TrackSlot incoming;
        lastLoadFailure = TrackBuilder::build (formatManager, file, rate, nullptr, incoming);

        if (lastLoadFailure != LoadFailure::none)
            return false;

        playing.store (false);
        stopAnalysis();

        // The old track leaves with `incoming`, after the lock is released.
        if (installLoadedTrack (slot, incoming, rate))
            return true;
    }

    lastLoadFailure = LoadFailure::cancelled;
    return false;
}

bool QuenlarAudioProcessor::installLoadedTrack (int slot, TrackSlot& incoming, double builtAtRate)
{
    if (slot < 0 || slot >= numSlots || ! incoming.loaded)
        return false;

    // The match is about to change, so a job measuring the old tracks ends first; ending it
    // also frees audioLock. Playback of the other slots goes on.
    stopAnalysis();

    const juce::ScopedLock storage (trackStorageLock);
    const juce::ScopedLock lock (audioLock);

    if (std::abs (hostSampleRate.load() - builtAtRate) > RateConversion::copyTolerance)
        return false;

    std::swap (slots[(size_t) slot], incoming);
    trackGain[(size_t) slot].store (1.0f);
    trackOffset[(size_t) slot].store (0);
    matchReady.store (false);
    resetGains();
    fitLoopToPlayLength();

    if (! trackLoader->isAnalysisWaiting())
        analysisStatus.store (0);

    return true;
}

void QuenlarAudioProcessor::requestLoad (int slot, const juce::File& file)
{
    trackLoader->requestLoad (slot, file);
}

LoadState QuenlarAudioProcessor::getLoadState (int slot) const
{
    return trackLoader->getState (slot);
}

bool QuenlarAudioProcessor::isTrackLoading (int slot) const
{
    return trackLoader->isLoading (slot);
}

bool QuenlarAudioProcessor::areTracksLoading() const
{
    return trackLoader->isBusy();
}

int QuenlarAudioProcessor::getNumRunningLoads() const
{
    return trackLoader->getNumRunningLoads();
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
    if (!TrackBuilder::convertToRate (slot, rate))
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

    const juce::ScopedLock storage (trackStorageLock);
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
