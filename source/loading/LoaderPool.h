#pragma once

#include <juce_events/juce_events.h>

#include <memory>

/** The loader threads that every instance in the process shares, so that twenty instances
    hold no more threads than one: as many as the machine has cores, started with the first
    load and ended when the last instance lets it go. Held through a
    juce::SharedResourcePointer; each loader removes only its own jobs. */
class LoaderPool
{
public:
    LoaderPool() = default;

    /** The threads, started on first use. */
    juce::ThreadPool& getThreads();

    /** The threads when they have been started, else null. */
    juce::ThreadPool* getThreadsIfStarted();

private:
    juce::CriticalSection lock;
    std::unique_ptr<juce::ThreadPool> threads;

    JUCE_DECLARE_NON_COPYABLE (LoaderPool)
};
