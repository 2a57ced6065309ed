#include "loading/TrackLoader.h"

#include "basics/NoThrow.h"
#include "loading/TrackBuilder.h"

#include <cmath>
#include <vector>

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

    // A conversion to a new host rate (see TrackLoader::Conversion); `held` is guarded by the
    // loader's lock, since the job lets it go while the rate change may take it.
    bool conversion = false;
    std::shared_ptr<const TrackSlot> held;
    double heldRate = 0.0;
    int64_t offset = 0;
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

    bool isFor (const TrackLoader& loader) const { return &owner == &loader; }

    JobStatus runJob() override
    {
        owner.runningLoads.fetch_add (1);

        if (! runWithoutThrowing ([this] { load->failure = load->conversion ? convert() : build(); }))
            load->failure = LoadFailure::outOfMemory;

        load->finished.store (true);
        owner.triggerAsyncUpdate();
        owner.runningLoads.fetch_sub (1);
        return jobHasFinished;
    }

private:
    LoadFailure build()
    {
        return TrackBuilder::build (owner.processor.getFormatManager(), load->file, load->rate, &load->progress, load->track);
    }

    /** Decodes the file again when it is there, so that only what plays is ever held;
        otherwise converts the copy that played. */
    LoadFailure convert()
    {
        std::shared_ptr<const TrackSlot> held;

        {
            const juce::ScopedLock scope (owner.lock);
            held = load->held;

            if (load->file.existsAsFile())
                load->held.reset();
        }

        if (load->file.existsAsFile())
        {
            // The copy goes before the decode, unless a newer rate change took it too.
            held.reset();
            return build();
        }

        if (held == nullptr)
            return LoadFailure::notAudio;

        return TrackBuilder::rebuild (*held, load->heldRate, load->rate, &load->progress, load->track);
    }

    std::shared_ptr<Load> load;
    TrackLoader& owner;
};

TrackLoader::TrackLoader (TrackOwner& owner)
    : processor (owner)
{
}

TrackLoader::~TrackLoader()
{
    cancelAll();

    // Every load of this loader was cancelled and ends at its next step, so waiting for them
    // is short; they are never killed, since a killed thread could leave the heap's locks
    // held. Once they are gone nothing calls back into this loader; other instances' jobs
    // stay in the shared pool.
    struct OwnJobs final : juce::ThreadPool::JobSelector
    {
        explicit OwnJobs (const TrackLoader& loaderToMatch)
            : loader (loaderToMatch)
        {
        }

        bool isJobSuitable (juce::ThreadPoolJob* job) override
        {
            const auto* own = dynamic_cast<Job*> (job);
            return own != nullptr && own->isFor (loader);
        }

        const TrackLoader& loader;
    };

    if (auto* threads = pool->getThreadsIfStarted())
    {
        OwnJobs ownJobs (*this);
        threads->removeAllJobs (true, -1, &ownJobs);
    }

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
    load->rate = processor.getHostSampleRate();
    addLoad (std::move (load));
}

void TrackLoader::addLoad (std::shared_ptr<Load> load)
{
    {
        const juce::ScopedLock scope (lock);
        entries[(size_t) load->slot] = { load, LoadFailure::none, {} };
    }

    pool->getThreads().addJob (new Job (std::move (load), *this), true);
}

void TrackLoader::requestConversions (std::vector<Conversion> conversions, double rate)
{
    for (auto& conversion : conversions)
    {
        if (conversion.slot < 0 || conversion.slot >= numSlots)
            continue;

        cancel (conversion.slot);

        auto load = std::make_shared<Load>();
        load->slot = conversion.slot;
        load->file = conversion.file;
        load->rate = rate;
        load->conversion = true;
        load->held = std::move (conversion.held);
        load->heldRate = conversion.heldRate;
        load->offset = conversion.offset;
        addLoad (std::move (load));
    }
}

std::vector<TrackLoader::Conversion> TrackLoader::takeConversions()
{
    std::vector<Conversion> taken;
    const juce::ScopedLock scope (lock);

    for (auto& entry : entries)
    {
        if (entry.load == nullptr || ! entry.load->conversion)
            continue;

        const auto& load = *entry.load;
        taken.push_back ({ load.slot, load.file, load.held, load.heldRate, load.offset });
        entry.load->progress.cancel();
        entry = {};
    }

    return taken;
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

void TrackLoader::dismissFailure (int slot)
{
    if (slot < 0 || slot >= numSlots)
        return;

    const juce::ScopedLock scope (lock);
    auto& entry = entries[(size_t) slot];

    if (entry.load == nullptr)
        entry = {};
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

bool TrackLoader::isConverting (int slot) const
{
    if (slot < 0 || slot >= numSlots)
        return false;

    const juce::ScopedLock scope (lock);
    const auto& load = entries[(size_t) slot].load;
    return load != nullptr && load->conversion;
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

        // A conversion that decodes its file again is still, to the listener, a conversion.
        if (entry.load->conversion && state.phase == LoadProgress::Phase::decoding)
            state.phase = LoadProgress::Phase::converting;

        state.progress = entry.load->progress.getProgress();
    }
    else if (entry.failure != LoadFailure::none)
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
        if (load->conversion && load->failure == LoadFailure::none)
        {
            finishConversion (*load);
            continue;
        }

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
            entry = { nullptr, load->failure, load->file.getFileName() };
    }

    startPendingAnalysisIfIdle();
}

void TrackLoader::finishConversion (Load& load)
{
    const auto offset = std::llround ((double) load.offset * load.rate / load.heldRate);

    if (processor.installConvertedTrack (load.slot, load.track, load.rate, offset))
        return;

    // The host moved on to yet another rate meanwhile: the track just made is the copy to
    // convert, unless its file is there to decode again.
    auto held = std::make_shared<TrackSlot>();
    std::swap (*held, load.track);
    requestConversions ({ { load.slot, load.file, std::move (held), load.rate, offset } }, processor.getHostSampleRate());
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
