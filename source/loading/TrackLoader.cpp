#include "loading/TrackLoader.h"

#include "engine/NoThrow.h"
#include "engine/QuenlarAudioProcessor.h"
#include "loading/TrackBuilder.h"

#include <vector>

static_assert (TrackLoader::numSlots == QuenlarAudioProcessor::numSlots);

/** One requested load: what to load and at which rate, and what came of it. The loader's
    table and the job on the pool share it; the job writes the result before `finished`. */
struct TrackLoader::Load
{
    int slot = 0;
    juce::File file;
    double rate = 0.0;
    LoadProgress progress;
    TrackSlot track;
    LoadFailure failure = LoadFailure::cancelled;
    std::atomic<bool> finished { false };
};

class TrackLoader::Job final : public juce::ThreadPoolJob
{
public:
    Job (std::shared_ptr<Load> loadToRun, TrackLoader& ownerToUse)
        : juce::ThreadPoolJob ("QNL Load")
        , load (std::move (loadToRun))
        , owner (ownerToUse)
    {
    }

    JobStatus runJob() override
    {
        owner.runningLoads.fetch_add (1);

        if (! runWithoutThrowing ([this] { load->failure = TrackBuilder::build (owner.processor.formatManager, load->file, load->rate,
                                                                                &load->progress, load->track); }))
            load->failure = LoadFailure::outOfMemory;

        load->finished.store (true);
        owner.triggerAsyncUpdate();
        owner.runningLoads.fetch_sub (1);
        return jobHasFinished;
    }

private:
    std::shared_ptr<Load> load;
    TrackLoader& owner;
};

TrackLoader::TrackLoader (QuenlarAudioProcessor& owner)
    : processor (owner)
{
}

TrackLoader::~TrackLoader()
{
    cancelAll();

    // Every load was cancelled and ends at its next step, so waiting for them is short; they
    // are never killed, since a killed thread could leave the heap's locks held.
    if (pool != nullptr)
        pool->removeAllJobs (true, -1);

    pool.reset();
    cancelPendingUpdate();
}

void TrackLoader::requestLoad (int slot, const juce::File& file)
{
    if (slot < 0 || slot >= numSlots)
        return;

    cancel (slot);

    auto load = std::make_shared<Load>();
    load->slot = slot;
    load->file = file;
    load->rate = processor.hostSampleRate.load();

    if (pool == nullptr)
        pool = std::make_unique<juce::ThreadPool> (juce::ThreadPoolOptions {}
                                                       .withThreadName ("QNL Load")
                                                       .withNumberOfThreads (juce::jmax (1, juce::SystemStats::getNumCpus())));

    {
        const juce::ScopedLock scope (lock);
        entries[(size_t) slot] = { load, LoadFailure::none, {}, 0 };
    }

    pool->addJob (new Job (load, *this), true);
}

void TrackLoader::cancel (int slot)
{
    if (slot < 0 || slot >= numSlots)
        return;

    auto analysisWaits = false;

    {
        const juce::ScopedLock scope (lock);
        auto& entry = entries[(size_t) slot];

        if (entry.load != nullptr)
            entry.load->progress.cancel();

        entry = {};
        analysisWaits = waitingAnalysisJob >= 0;
    }

    // A waiting analysis may have been waiting for this load only.
    if (analysisWaits)
        triggerAsyncUpdate();
}

void TrackLoader::cancelAll()
{
    {
        const juce::ScopedLock scope (lock);
        waitingAnalysisJob = -1;
    }

    for (int slot = 0; slot < numSlots; ++slot)
        cancel (slot);
}

bool TrackLoader::isLoading (int slot) const
{
    if (slot < 0 || slot >= numSlots)
        return false;

    const juce::ScopedLock scope (lock);
    return entries[(size_t) slot].load != nullptr;
}

bool TrackLoader::isBusyLocked() const
{
    for (const auto& entry : entries)
        if (entry.load != nullptr)
            return true;

    return false;
}

bool TrackLoader::isBusy() const
{
    const juce::ScopedLock scope (lock);
    return isBusyLocked();
}

LoadState TrackLoader::getState (int slot) const
{
    LoadState state;

    if (slot < 0 || slot >= numSlots)
        return state;

    const juce::ScopedLock scope (lock);
    const auto& entry = entries[(size_t) slot];

    if (entry.load != nullptr)
    {
        state.kind = LoadState::Kind::loading;
        state.fileName = entry.load->file.getFileName();
        state.phase = entry.load->progress.getPhase();
        state.progress = entry.load->progress.getProgress();
    }
    else if (entry.failure != LoadFailure::none
             && juce::Time::getMillisecondCounter() - entry.failedAt < failureShownMs)
    {
        state.kind = LoadState::Kind::failed;
        state.fileName = entry.failedName;
        state.failure = entry.failure;
    }

    return state;
}

void TrackLoader::startAnalysisWhenLoaded (int job)
{
    {
        const juce::ScopedLock scope (lock);
        waitingAnalysisJob = job;
    }

    triggerAsyncUpdate();
}

bool TrackLoader::isAnalysisWaiting() const
{
    const juce::ScopedLock scope (lock);
    return waitingAnalysisJob >= 0;
}

void TrackLoader::handleAsyncUpdate()
{
    std::vector<std::shared_ptr<Load>> finished;

    {
        const juce::ScopedLock scope (lock);

        for (auto& entry : entries)
        {
            if (entry.load == nullptr || ! entry.load->finished.load())
                continue;

            finished.push_back (entry.load);
            entry.load.reset();
        }
    }

    for (const auto& load : finished)
    {
        if (load->failure == LoadFailure::none)
        {
            // Built for a rate the host has left meanwhile: load it again at the new one.
            if (! processor.installLoadedTrack (load->slot, load->track, load->rate))
                requestLoad (load->slot, load->file);

            continue;
        }

        const juce::ScopedLock scope (lock);
        auto& entry = entries[(size_t) load->slot];

        if (entry.load == nullptr)
            entry = { nullptr, load->failure, load->file.getFileName(), juce::Time::getMillisecondCounter() };
    }

    startPendingAnalysisIfIdle();
}

void TrackLoader::startPendingAnalysisIfIdle()
{
    int job = -1;

    {
        const juce::ScopedLock scope (lock);

        if (waitingAnalysisJob < 0 || isBusyLocked())
            return;

        job = waitingAnalysisJob;
        waitingAnalysisJob = -1;
    }

    processor.startAnalysis (job);
}
