#pragma once

#include "update/RequestCanceller.h"

#include <juce_events/juce_events.h>

class QuenlarAudioProcessor;

/** The process's one version check, shared by every instance through a
    juce::SharedResourcePointer: the first instance that asks starts one request on a thread of
    the coordinator's own, later ones wait for its answer or receive it at once. At most one
    request per day leaves the machine: the time of the last one is kept in the preferences,
    so a process started within a day asks nothing and reports the version found then.

    The coordinator goes with the last instance holding it; going, it cancels a request in
    flight and waits for its thread (about a second at most), so no request outlives the
    instances or the module they came from. Message thread, except the request itself. */
class UpdateCoordinator : private juce::Thread
{
public:
    UpdateCoordinator();
    ~UpdateCoordinator() override;

    /** Asks for the published version at versionAddress on behalf of a processor, which is
        told the answer (handleFetchedVersion) on the message thread while it exists. */
    void check (QuenlarAudioProcessor& processor, const juce::URL& versionAddress);

    /** Requests this coordinator has started (one per process and day). */
    int getNumRequestsStarted() const noexcept { return requestsStarted; }

    /** How long a check's answer stands before another request is made. */
    static constexpr juce::int64 checkIntervalMs = 24 * 60 * 60 * 1000;

private:
    void run() override;
    void deliver (const juce::String& text);

    juce::Array<juce::WeakReference<QuenlarAudioProcessor>> waiting;
    bool answered = false;
    juce::String answer;
    int requestsStarted = 0;

    juce::URL versionAddress; // written before the thread starts
    RequestCanceller canceller;
    juce::WeakReference<UpdateCoordinator> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateCoordinator)
    JUCE_DECLARE_NON_COPYABLE (UpdateCoordinator)
};
