#pragma once

#include "loading/LoadState.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <memory>

class QuenlarAudioProcessor;

/** Loads tracks into the processor's slots on background threads, at most as many at once
    as the machine has cores, so that neither the host's window nor playback waits for a
    decode. Each track is built beside its slot and handed back on the message thread, where
    the processor swaps it in under audioLock; the window reads the slots on that thread
    without the lock, so that is the only place a slot may change.

    Requests, cancels and state reads come from the message thread. Destroying the loader
    cancels every load and waits for the threads, which end within milliseconds of a cancel. */
class TrackLoader : private juce::AsyncUpdater
{
public:
    /** How long a refusal stays readable after it happened. */
    static constexpr juce::uint32 failureShownMs = 4000;

    explicit TrackLoader (QuenlarAudioProcessor& owner);
    ~TrackLoader() override;

    /** Starts loading a file into a slot, calling off a load already running there. */
    void requestLoad (int slot, const juce::File& file);

    /** Calls off a slot's load (its slot stays as it is) and forgets its refusal. */
    void cancel (int slot);

    /** Calls off every load and a waiting analysis. */
    void cancelAll();

    bool isLoading (int slot) const;

    /** True while any load requested and not cancelled is still under way. */
    bool isBusy() const;

    LoadState getState (int slot) const;

    /** Starts the analysis job as soon as no load is under way any more. */
    void startAnalysisWhenLoaded (int job);
    bool isAnalysisWaiting() const;

    /** Load bodies running on the loader's threads, cancelled ones included until they end. */
    int getNumRunningLoads() const { return runningLoads.load(); }

    static constexpr int numSlots = 10;

private:
    struct Load;
    class Job;

    struct Entry
    {
        std::shared_ptr<Load> load;
        LoadFailure failure = LoadFailure::none;
        juce::String failedName;
        juce::uint32 failedAt = 0;
    };

    void handleAsyncUpdate() override;
    void startPendingAnalysisIfIdle();
    bool isBusyLocked() const;

    QuenlarAudioProcessor& processor;
    std::array<Entry, numSlots> entries;
    int waitingAnalysisJob = -1;
    std::atomic<int> runningLoads { 0 };
    juce::CriticalSection lock;
    std::unique_ptr<juce::ThreadPool> pool;

    JUCE_DECLARE_NON_COPYABLE (TrackLoader)
};
