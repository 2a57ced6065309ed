#include "engine/QuenlarAudioProcessor.h"

#include "decoding/RateConversion.h"
#include "loading/TrackBuilder.h"
#include "loading/TrackLoader.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr double crossfadeSeconds = 0.008;
constexpr int maxBuildAttempts = 3;
constexpr int loudnessMatchJob = 0;
} // namespace

bool QuenlarAudioProcessor::loadTrack (int slot, const juce::File& file)
{
    lastLoadFailure = LoadFailure::notAudio;

    if (slot < 0 || slot >= numSlots)
        return false;

    trackLoader->cancel (slot);
    sessionRecall->forgetSlot (slot);

    // A rate change while the track was built makes it worthless; building again at the new
    // rate settles it unless the host keeps changing rates.
    for (int attempt = 0; attempt < maxBuildAttempts; ++attempt)
    {
        const auto rate = hostSampleRate.load();
        TrackSlot incoming;
        lastLoadFailure = TrackBuilder::build (formatManager, file, rate, nullptr, incoming);

        if (lastLoadFailure != LoadFailure::none)
            return false;

        transport.playing.store (false);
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
    if (! swapInTrack (slot, incoming, builtAtRate, 0, true))
        return false;

    restartPendingRematch();
    return true;
}

void QuenlarAudioProcessor::restartPendingRematch()
{
    // A match that waits for loads still under way takes this track in when it starts.
    if (analysis.rematchPending.load() && ! trackLoader->isAnalysisWaiting())
        startAnalysis (loudnessMatchJob);
}

bool QuenlarAudioProcessor::installConvertedTrack (int slot, TrackSlot& incoming, double builtAtRate, int64_t offset)
{
    return swapInTrack (slot, incoming, builtAtRate, offset, false);
}

bool QuenlarAudioProcessor::swapInTrack (int slot, TrackSlot& incoming, double builtAtRate, int64_t offset, bool fitLoop)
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

    // A new track keeps an applied match on: the match is measured again with it (see
    // installLoadedTrack), and until then it stays silent, since at 0 dB it could stand out
    // from the matched tracks by its level alone. A converted track comes after a rate
    // change, which has already taken the match off.
    const auto keepMatch = fitLoop && analysis.matchApplied.load();
    std::swap (slots[(size_t) slot], incoming);
    gains.trackGain[(size_t) slot].store (keepMatch ? 0.0f : 1.0f);
    trackOffset[(size_t) slot].store (std::max<int64_t> (offset, 1 - (int64_t) slots[(size_t) slot].playAudio.getNumSamples()));
    analysis.matchReady.store (false);

    if (keepMatch)
        analysis.rematchPending.store (true);
    else
        resetGains();

    if (fitLoop)
        fitLoopToPlayLength();

    if (! trackLoader->isAnalysisWaiting())
        analysis.analysisStatus.store (AnalysisStatus::idle);

    return true;
}

void QuenlarAudioProcessor::requestLoad (int slot, const juce::File& file)
{
    sessionRecall->forgetSlot (slot);
    trackLoader->requestLoad (slot, file);
}

LoadState QuenlarAudioProcessor::getLoadState (int slot) const
{
    return trackLoader->getState (slot);
}

void QuenlarAudioProcessor::dismissLoadFailure (int slot)
{
    trackLoader->dismissFailure (slot);
}

bool QuenlarAudioProcessor::isTrackLoading (int slot) const
{
    return trackLoader->isLoading (slot);
}

bool QuenlarAudioProcessor::isTrackConverting (int slot) const
{
    return trackLoader->isConverting (slot);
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

    std::vector<TrackLoader::Conversion> conversions;

    {
        // Only pointers move under the locks: every track leaves its slot, which plays
        // silence until the loader hands the track back at the new rate, and conversions
        // still under way for an earlier change are called off to be made again at this one.
        // The old audio is freed on the loader's threads, not here.
        const juce::ScopedLock storage (trackStorageLock);
        const juce::ScopedLock lock (audioLock);
        hostSampleRate.store (sampleRate);
        rateConversions.fetch_add (1);
        conversions = trackLoader->takeConversions();

        for (int slot = 0; slot < numSlots; ++slot)
        {
            auto& track = slots[(size_t) slot];

            if (! track.loaded)
                continue;

            auto held = std::make_shared<TrackSlot>();
            std::swap (*held, track);
            conversions.push_back ({ slot, held->file, std::move (held), oldRate, trackOffset[(size_t) slot].load() });
            trackOffset[(size_t) slot].store (0);
        }

        // The transport is placed against the tracks as they will be at the new rate.
        int64_t playLength = 0;

        for (const auto& conversion : conversions)
        {
            if (conversion.held == nullptr)
                continue;

            const auto length = RateConversion::convertedLength (conversion.held->playAudio.getNumSamples(), conversion.heldRate, sampleRate);
            const auto offset = std::llround ((double) conversion.offset * sampleRate / conversion.heldRate);
            playLength = std::max (playLength, std::max<int64_t> (offset, 1 - length) + length);
        }

        if (oldRate > 0.0)
            rescalePositions (oldRate, sampleRate, playLength);

        // Gains measured at the old rate no longer describe the tracks, so the match goes as
        // a whole: flags, track gains and output gain together.
        transport.playing.store (false);
        analysis.matchReady.store (false);
        resetGains();
        analysis.analysisStatus.store (AnalysisStatus::idle);
    }

    trackLoader->requestConversions (std::move (conversions), sampleRate);
}
