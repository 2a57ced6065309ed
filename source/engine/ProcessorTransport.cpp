#include "engine/QuenlarAudioProcessor.h"

#include "loading/TrackLoader.h"

#include <algorithm>
#include <cmath>

void QuenlarAudioProcessor::startPlayback()
{
    const auto first = getFirstLoadedSlot();

    if (first < 0)
        return;

    if (transport.currentSlot.load() < 0)
    {
        transport.currentSlot.store (first);
        transport.targetSlot.store (first);
    }

    transport.position.store (getStartPosition());
    transport.playing.store (true);
}

int64_t QuenlarAudioProcessor::getStartPosition() const
{
    auto start = transport.cueSet.load() ? transport.cuePosition.load() : (windowState.playFromStart ? 0 : transport.resumePosition.load());

    if (const auto loop = getLoopRegion(); loop.isActive())
        return start >= loop.start && start < loop.end ? start : loop.start;

    // The selection changes only what sounds, never where: a track shorter than the start is
    // silent there while the timeline runs on. Only a start past every track's end, which
    // would stop at once, begins at the beginning.
    return start >= getPlayLength() ? 0 : start;
}

void QuenlarAudioProcessor::stopPlayback()
{
    const auto now = transport.position.load();
    transport.resumePosition.store (now);

    // Without "Play from Start" the next playback resumes where this one stopped.
    if (! windowState.playFromStart)
    {
        transport.cuePosition.store (now);
        transport.cueSet.store (true);
    }

    transport.playing.store (false);
}

void QuenlarAudioProcessor::returnToStart()
{
    transport.playing.store (false);
    transport.cuePosition.store (0);
    transport.cueSet.store (false);
    transport.resumePosition.store (0);
    transport.position.store (0);
}

void QuenlarAudioProcessor::setCuePosition (int64_t samples)
{
    const auto length = getPlayLength();
    transport.cuePosition.store (samples < 0 ? 0 : std::min (samples, length));
    transport.cueSet.store (true);

    if (transport.playing.load())
        transport.position.store (transport.cuePosition.load());
}

void QuenlarAudioProcessor::setStartPosition (int64_t samples)
{
    transport.cuePosition.store (std::clamp<int64_t> (samples, 0, getPlayLength()));
    transport.cueSet.store (true);
}

int64_t QuenlarAudioProcessor::getPlayLength() const noexcept
{
    int64_t longest = 0;

    for (int slot = 0; slot < numSlots; ++slot)
        if (slots[(size_t) slot].loaded)
            longest = std::max (longest, getTrackEnd (slot));

    return longest;
}

int64_t QuenlarAudioProcessor::getTrackEnd (int slot) const noexcept
{
    if (slot < 0 || slot >= numSlots || ! slots[(size_t) slot].loaded)
        return 0;

    return trackOffset[(size_t) slot].load() + slots[(size_t) slot].playAudio.getNumSamples();
}

int QuenlarAudioProcessor::getFirstLoadedSlot() const
{
    for (int i = 0; i < numSlots; ++i)
        if (slots[(size_t) i].loaded)
            return i;

    return -1;
}

int QuenlarAudioProcessor::getNumLoadedTracks() const
{
    int count = 0;

    for (const auto& slot : slots)
        if (slot.loaded)
            ++count;

    return count;
}

TrackSlot::Measurements QuenlarAudioProcessor::getMeasurements (int slot) const
{
    if (slot < 0 || slot >= numSlots)
        return {};

    return slots[(size_t) slot].measurements();
}

void QuenlarAudioProcessor::resetGains()
{
    for (int i = 0; i < numSlots; ++i)
        gains.trackGain[(size_t) i].store (slots[(size_t) i].loaded ? 1.0f : 0.0f);

    gains.outputGainCeiling.store (1.0f);
    gains.outputGain.store (1.0f);
    analysis.matchApplied.store (false);
    analysis.rematchPending.store (false);
}

void QuenlarAudioProcessor::applyMatch()
{
    for (int i = 0; i < numSlots; ++i)
    {
        const auto& slot = slots[(size_t) i];
        const auto gain = slot.loaded && slot.matchGainDb > -100.0
                              ? (float) std::pow (10.0, slot.matchGainDb / 20.0)
                              : 0.0f;
        gains.trackGain[(size_t) i].store (gain);
    }

    const auto makeup = gains.matchMakeupGain.load();
    gains.outputGainCeiling.store (makeup);
    gains.outputGain.store (makeup);
    analysis.matchApplied.store (true);
}

void QuenlarAudioProcessor::setOutputLevel (double targetLoudness)
{
    const auto ceiling = gains.outputGainCeiling.load();
    const auto wanted = (float) (std::pow (10.0, (targetLoudness - gains.matchedLoudness.load()) / 20.0)
                                 * std::max ((double) ceiling, 0.000001));

    // NaN falls through both comparisons to the ceiling, never into the output.
    float gain = ceiling;

    if (wanted < 0.0f)
        gain = 0.0f;
    else if (wanted < ceiling)
        gain = wanted;

    gains.outputGain.store (gain);
}

void QuenlarAudioProcessor::removeTrack (int slot)
{
    if (slot < 0 || slot >= numSlots)
        return;

    trackLoader->cancel (slot);
    sessionRecall->forgetSlot (slot);
    transport.playing.store (false);
    stopAnalysis();

    {
        const juce::ScopedLock storage (trackStorageLock);
        const juce::ScopedLock lock (audioLock);
        slots[(size_t) slot].clear();
        gains.trackGain[(size_t) slot].store (0.0f);
        trackOffset[(size_t) slot].store (0);
        analysis.matchReady.store (false);
        analysis.analysisStatus.store (AnalysisStatus::idle);
        fitLoopToPlayLength();

        // The tracks that remain keep their matched gains: each was set from its own loudness,
        // so they still sound equally loud below the peak ceiling, and the window keeps showing
        // the match they play with. A single track has nothing to be matched to, and the window
        // shows Match off for it, so it returns to unity.
        if (getNumLoadedTracks() < 2)
            resetGains();
    }

    // A match being measured again for a track that arrived goes on without this one.
    restartPendingRematch();
}

void QuenlarAudioProcessor::rescalePositions (double oldRate, double newRate, int64_t newPlayLength)
{
    const auto scale = newRate / oldRate;
    const auto length = newPlayLength;

    const auto rescale = [length, scale] (int64_t samples)
    { return std::clamp<int64_t> (std::llround ((double) samples * scale), 0, length); };

    for (auto* field : {&transport.position, &transport.cuePosition, &transport.resumePosition})
        field->store (rescale (field->load()));

    // The loop keeps the same stretch of music; one that no longer fits its fade goes.
    const auto loop = getLoopRegion();
    const auto start = rescale (loop.start);
    const auto end = rescale (loop.end);
    const auto fits = loop.isActive() && end - start >= LoopRegion::minimumLength (fadeLength.load());
    storeLoopRegion (fits ? start : 0, fits ? end : 0);
}

void QuenlarAudioProcessor::resetSession()
{
    trackLoader->cancelAll();
    sessionRecall->clear();
    stopPlayback();

    for (int i = 0; i < numSlots; ++i)
        removeTrack (i);

    resetGains();
    windowState.blindMode = false;
    blindState.clear();
    transport.cuePosition.store (0);
    transport.cueSet.store (false);
    transport.position.store (0);
    transport.resumePosition.store (0);
    storeLoopRegion (0, 0);
    transport.targetSlot.store (-1);
    transport.currentSlot.store (-1);
    windowState.exportName = {};
}

float QuenlarAudioProcessor::getWindowZoom() const
{
    return std::isfinite (windowState.zoom) && windowState.zoom >= 0.5f && windowState.zoom <= 4.0f ? windowState.zoom : 1.0f;
}
