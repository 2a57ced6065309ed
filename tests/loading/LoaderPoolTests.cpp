#include "support/AudioFixtures.h"
#include "support/LoadWaiting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
/** The process's threads that run loads, by the name the loader gives them; -1 where the
    system does not list threads. */
int countLoaderThreads()
{
    const juce::File tasks ("/proc/self/task");

    if (! tasks.isDirectory())
        return -1;

    int count = 0;

    for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
        if (task.getChildFile ("comm").loadFileAsString().trim() == "QNL Load")
            ++count;

    return count;
}

bool waitUntilLoading (QuenlarAudioProcessor& processor, int slot)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;

    while (processor.getLoadState (slot).progress <= 0.0f)
    {
        if (juce::Time::getMillisecondCounter() > giveUp || ! processor.isTrackLoading (slot))
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}
} // namespace

TEST (LoaderPool, InstancesShareOneSetOfThreadsAndLeaveEachOthersLoadsAlone)
{
    const TemporaryFolder folder;
    juce::Array<juce::File> files;

    for (int i = 0; i < 3; ++i)
    {
        files.add (folder.file ("long" + juce::String (i) + ".wav"));
        ASSERT_TRUE (writeWavFile (files.getLast(), makeNoise (2, 44100 * 40, 0.3f, i + 1), 44100.0, 16));
    }

    auto kept = makePreparedProcessor (48000.0);
    auto destroyed = makePreparedProcessor (48000.0);

    for (int slot = 0; slot < 3; ++slot)
    {
        kept->requestLoad (slot, files[slot]);
        destroyed->requestLoad (slot, files[slot]);
    }

    ASSERT_TRUE (waitUntilLoading (*kept, 0));
    ASSERT_TRUE (waitUntilLoading (*destroyed, 0));

    const auto threads = countLoaderThreads();

    if (threads >= 0)
    {
        EXPECT_EQ (threads, juce::jmax (1, juce::SystemStats::getNumCpus()));
    }

    // Going away mid-load calls off its own loads only; it is never called back, and the
    // other instance's loads finish as they would have alone.
    destroyed.reset();
    ASSERT_TRUE (waitForLoads (*kept));

    for (int slot = 0; slot < 3; ++slot)
    {
        EXPECT_TRUE (kept->getTrack (slot).loaded) << slot;
        EXPECT_EQ (kept->getTrack (slot).name, files[slot].getFileName());
        EXPECT_EQ (kept->getTrack (slot).playAudio.getNumSamples(), 48000 * 40);
    }

    // The threads go with the last instance.
    kept.reset();

    if (threads >= 0)
    {
        EXPECT_EQ (countLoaderThreads(), 0);
    }
}
