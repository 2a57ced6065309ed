#include "engine/AnalysisWorker.h"

#include "analysis/Loudness.h"
#include "analysis/MatchGains.h"
#include "analysis/TruePeak.h"
#include "engine/LockUnlessStopped.h"
#include "basics/NoThrow.h"
#include "loading/TrackLoader.h"

QuenlarAudioProcessor::AnalysisWorker::AnalysisWorker (QuenlarAudioProcessor& ownerToUse, int jobToRun)
    : juce::Thread ("QNL Analysis")
    , owner (&ownerToUse)
    , job (jobToRun)
{
}

void QuenlarAudioProcessor::AnalysisWorker::run()
{
    // The loudness filters' state decays into subnormal numbers in digital silence, which
    // the processor handles many times slower; flushing them changes no result that matters.
    const juce::ScopedNoDenormals noDenormals;

    // A measurement that cannot finish leaves nothing matched and the status idle. A match
    // kept across a load goes too, rather than leave the new track silent under it; whoever
    // stops the job instead settles the gains themselves.
    if (! runWithoutThrowing ([this]
                              { measureAndPublish(); }))
    {
        const LockUnlessStopped lock (owner->audioLock, [this] { return threadShouldExit(); });

        if (lock.isHeld() && owner->analysis.rematchPending.load())
            owner->resetGains();

        owner->analysis.analysisStatus.store (AnalysisStatus::idle);
    }
}

void QuenlarAudioProcessor::AnalysisWorker::measureAndPublish()
{
    auto& processor = *owner;
    const StopRequest shouldStop = [this]
    { return threadShouldExit(); };

    // The rate and the audio measured at it belong together: a rate change stores both under
    // the storage lock, which is held here so playback goes on, and a conversion to another
    // rate during the job makes its results worthless.
    uint32_t conversionsAtStart = 0;
    double sampleRate = 0.0;

    {
        const LockUnlessStopped lock (processor.trackStorageLock, shouldStop);

        if (!lock.isHeld())
            return;

        conversionsAtStart = processor.rateConversions.load();
        sampleRate = processor.hostSampleRate.load();
    }

    const auto convertedSinceStart = [&]
    { return processor.rateConversions.load() != conversionsAtStart; };

    // What this job measured, slot by slot: the match is computed from these, so that a slot
    // replaced after its measurement still counts with the figures measured for it.
    std::array<TrackSlot, numSlots> measured;

    for (size_t i = 0; i < processor.slots.size(); ++i)
    {
        auto& slot = processor.slots[i];

        if (threadShouldExit())
            return;

        // The storage lock is held for the whole measurement so that the slot's audio cannot
        // change under it, while playback, which never takes that lock, goes on. Whoever
        // replaces a slot stops this job first, and the measurement notices that within a few
        // milliseconds, so nobody waits long for the lock.
        const LockUnlessStopped lock (processor.trackStorageLock, shouldStop);

        if (!lock.isHeld() || convertedSinceStart())
            return;

        if (!slot.loaded)
            continue;

        const auto figures = measureLoudness (slot.playAudio, sampleRate, {}, shouldStop);

        if (threadShouldExit())
            return;

        // The curve stays as loading made it: the window may be drawing it right now.
        slot.loudness = figures.integrated;
        slot.momentaryMax = figures.momentaryMax;
        slot.shortTermMax = figures.shortTermMax;
        slot.loudnessRange = figures.loudnessRange;
        const auto truePeak = measureTruePeak (slot.playAudio, sampleRate, shouldStop);

        if (threadShouldExit())
            return;

        slot.truePeak = truePeak;
        measured[i].loaded = true;
        measured[i].loudness = figures.integrated;
        measured[i].truePeak = truePeak;
    }

    if (threadShouldExit())
        return;

    // Publishing under the lock keeps a rate change from landing between the check and the
    // stores: either the match is published first and the rate change then discards it, or
    // the rate changed first and nothing is published.
    const LockUnlessStopped lock (processor.audioLock, shouldStop);

    if (!lock.isHeld() || convertedSinceStart())
        return;

    const auto match = computeMatchGains (measured);

    for (size_t i = 0; i < measured.size(); ++i)
        processor.slots[i].matchGainDb = measured[i].matchGainDb.load();

    if (threadShouldExit())
        return;

    // Too few tracks with a loudness: nothing is matched, the tracks play as they are (a
    // match kept across a load ends here too).
    if (! match.matched)
    {
        if (processor.analysis.rematchPending.load())
            processor.resetGains();

        processor.analysis.analysisStatus.store (AnalysisStatus::tooFewMeasurable);
        return;
    }

    // The status goes last: whoever sees it finished sees every result before it.
    for (size_t i = 0; i < match.trackGains.size(); ++i)
        processor.gains.trackGain[i].store (match.trackGains[i]);

    processor.gains.outputGainCeiling.store (match.outputGain);
    processor.gains.matchMakeupGain.store (match.outputGain);
    processor.gains.matchedLoudness.store (match.matchedLoudness);
    processor.gains.outputGain.store (match.outputGain);
    processor.analysis.matchReady.store (true);
    processor.analysis.matchApplied.store (true);
    processor.analysis.rematchPending.store (false);
    processor.analysis.analysisStatus.store (AnalysisStatus::finished);
}

void QuenlarAudioProcessor::startAnalysis (int job)
{
    // Tracks still loading are part of the match: it runs once they are all in.
    if (trackLoader->isBusy())
    {
        analysis.analysisJob.store (job);
        analysis.analysisStatus.store (AnalysisStatus::waitingForLoads);
        trackLoader->startAnalysisWhenLoaded (job);
        return;
    }

    // A rate change on the host's thread moves tracks out of their slots under both track
    // locks, so they are counted under audioLock, for a moment and on its own: taking
    // trackStorageLock here would invert the order for a caller that holds audioLock.
    const auto loadedTracks = [this]
    {
        const juce::ScopedLock lock (audioLock);
        return getNumLoadedTracks();
    }();

    const juce::ScopedLock lock (workerLock);

    if (loadedTracks < 2)
    {
        // Nothing is left to keep a match between.
        if (analysis.rematchPending.load())
            resetGains();

        analysis.analysisStatus.store (AnalysisStatus::refused);
        return;
    }

    analysis.analysisJob.store (job);
    stopAnalysis();
    transport.playing.store (false);
    analysis.analysisStatus.store (AnalysisStatus::running);

    analysisWorker = std::make_unique<AnalysisWorker> (*this, job);

    // A worker that never ran would leave the status at "running" for good.
    if (!analysisWorker->startThread())
    {
        analysisWorker.reset();
        analysis.analysisStatus.store (AnalysisStatus::idle);
    }
}

void QuenlarAudioProcessor::stopAnalysis()
{
    const juce::ScopedLock lock (workerLock);

    if (analysisWorker == nullptr)
        return;

    analysisWorker->signalThreadShouldExit();

    // The measurements and the wait for audioLock poll for the exit request, so the worker
    // ends within milliseconds. Should it ever take longer, it is still waited for and never
    // killed: a killed worker could leave audioLock held and the audio silent for good.
    if (!analysisWorker->waitForThreadToExit (4000))
        analysisWorker->waitForThreadToExit (-1);

    analysisWorker->stopThread (4000);
    analysisWorker.reset();
}
