/*
 * Starts the shared loader threads on first request, one per core and at least one, and lets a
 * caller look for them without starting them.
 */
#include "loading/LoaderPool.h"

juce::ThreadPool& LoaderPool::getThreads()
{
    const juce::ScopedLock scope (lock);

    // Checked under the lock, so two first loads at once still start one pool.
    if (threads == nullptr)
        threads = std::make_unique<juce::ThreadPool> (juce::ThreadPoolOptions{}
                                                          .withThreadName ("QNL Load")
                                                          .withNumberOfThreads (juce::jmax (1, juce::SystemStats::getNumCpus())));

    return *threads;
}

juce::ThreadPool* LoaderPool::getThreadsIfStarted()
{
    const juce::ScopedLock scope (lock);
    return threads.get();
}
