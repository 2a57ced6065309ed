#pragma once

#include "track/SlotCount.h"
#include "track/TrackSlot.h"
#include "loading/LoadState.h"
#include "loading/LoaderPool.h"
#include "loading/TrackOwner.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

/** Loads tracks into its owner's slots on background threads, at most as many at once
    as the machine has cores (the threads every instance in the process shares), so that
    neither the host's window nor playback waits for a decode. Each track is built beside
    its slot and handed back on the message thread, where
    the processor swaps it in under audioLock; the window reads the slots on that thread
    without the lock, so that is the only place a slot may change.

    A host rate change hands it the slots' tracks to convert (requestConversions): from their
    files again, decoded anew, or from the copy held when a file is gone. Their lanes show the
    conversion as a load.

    Requests, cancels and state reads come from the message thread; the rate change's two
    calls may come from the host's thread as well. Destroying the loader cancels its loads and
    waits for those of them already running, which end within milliseconds of a cancel; other
    instances' loads go on. */
class TrackLoader : private juce::AsyncUpdater
{
public:
    explicit TrackLoader (TrackOwner& owner);
    ~TrackLoader() override;

    /** Starts loading a file into a slot, calling off a load already running there. */
    void requestLoad (int slot, const juce::File& file);

    /** A track taken out of its slot to be converted to a new host rate. */
    struct Conversion
    {
        int slot = 0;
        juce::File file;
        /** The track as it played, for when its file is gone; may be null when a conversion
            from the file had already let it go. */
        std::shared_ptr<const TrackSlot> held;
        double heldRate = 0.0;
        /** The track's offset on the timeline, at heldRate. */
        int64_t offset = 0;
    };

    /** Converts each track to `rate` on the loader's threads and hands it back to its slot
        with its offset rescaled, calling off whatever ran in those slots. */
    void requestConversions (std::vector<Conversion> conversions, double rate);

    /** Calls off the conversions under way and returns them, so that a newer rate change can
        request them again: every track then ends at the last rate. */
    std::vector<Conversion> takeConversions();

    /** Calls off a slot's load (its slot stays as it is) and forgets its refusal. */
    void cancel (int slot);

    /** Forgets a slot's refusal, which otherwise stays until the slot is loaded again. */
    void dismissFailure (int slot);

    /** Calls off every load and a waiting analysis. */
    void cancelAll();

    bool isLoading (int slot) const;

    /** True while the slot's track is away being converted to a new host rate: it belongs to
        the slot still, and comes back by itself. */
    bool isConverting (int slot) const;

    /** True while any load requested and not cancelled is still under way. */
    bool isBusy() const;

    LoadState getState (int slot) const;

    /** Starts the analysis job as soon as no load is under way any more. */
    void startAnalysisWhenLoaded (int job);
    bool isAnalysisWaiting() const;

    /** Load bodies running on the loader's threads, cancelled ones included until they end. */
    int getNumRunningLoads() const { return runningLoads.load(); }

private:
    struct Load;
    class Job;

    struct Entry
    {
        std::shared_ptr<Load> load;
        LoadFailure failure = LoadFailure::none;
        juce::String failedName;
    };

    void handleAsyncUpdate() override;
    void addLoad (std::shared_ptr<Load> load);
    void finishConversion (Load& load);
    void startPendingAnalysisIfIdle();
    bool isBusyLocked() const;

    TrackOwner& processor;
    std::array<Entry, numSlots> entries;
    int waitingAnalysisJob = -1;
    std::atomic<int> runningLoads { 0 };
    juce::CriticalSection lock;
    juce::SharedResourcePointer<LoaderPool> pool;

    JUCE_DECLARE_NON_COPYABLE (TrackLoader)
};
