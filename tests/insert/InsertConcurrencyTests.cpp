// Inserts processed on threads of their own, as a host with one thread per track runs them,
// while the window switches between them from the test's thread.
#include "InsertRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** Each worker takes cycle after cycle of one Insert's input as soon as the test releases the
    cycle, and says when it is done; the test releases the next cycle when all are. */
class HostThreads
{
public:
    HostThreads (InsertRig& rigToRun, std::vector<juce::AudioBuffer<float>>& buffersToProcess, int blockSize)
        : rig (rigToRun)
        , buffers (buffersToProcess)
        , block (blockSize)
    {
        for (size_t i = 0; i < rig.inserts.size(); ++i)
            workers.emplace_back ([this, i]
                                  { work (i); });
    }

    ~HostThreads()
    {
        stop = true;
        released.fetch_add (1);

        for (auto& worker : workers)
            worker.join();
    }

    /** Lets every worker take the next cycle; `whileRunning` runs once the first of them is
        done with it, while the others may still be at it. */
    template <typename Action>
    void runCycle (Action whileRunning)
    {
        const auto before = finished.load();
        const auto target = before + (int) workers.size();
        released.fetch_add (1);

        while (finished.load() == before)
            std::this_thread::yield();

        whileRunning();

        while (finished.load() < target)
            std::this_thread::yield();
    }

private:
    void work (size_t insert)
    {
        juce::MidiBuffer midi;
        int cycle = 0;

        for (;;)
        {
            while (released.load() <= cycle)
                std::this_thread::yield();

            if (stop)
                return;

            juce::AudioBuffer<float> view (buffers[insert].getArrayOfWritePointers(), 2, cycle * block, block);
            rig.inserts[insert]->processBlock (view, midi);
            ++cycle;
            finished.fetch_add (1);
        }
    }

    InsertRig& rig;
    std::vector<juce::AudioBuffer<float>>& buffers;
    int block;
    std::atomic<int> released{0}, finished{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
};
} // namespace

TEST (InsertConcurrency, SwitchesWhileEveryInsertRunsOnItsOwnThreadKeepTheSum)
{
    for (const auto block : {64, 256})
    {
        SCOPED_TRACE ("block " + std::to_string (block));
        constexpr int cycles = 400;
        InsertRig rig (3, 3, {block});
        const auto signal = steppedNoise ({-6.0}, cycles * block, 21);
        std::vector<juce::AudioBuffer<float>> buffers{signal, signal, signal};
        juce::Random random (block);
        int switches = 0;

        {
            HostThreads host (rig, buffers, block);

            for (int cycle = 0; cycle < cycles; ++cycle)
            {
                host.runCycle ([&]
                               {
                                   if (random.nextInt (6) == 0)
                                   {
                                       rig.group().select (rig.member (random.nextInt (3)));
                                       ++switches;
                                   } });
            }
        }

        float largestError = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < signal.getNumSamples(); ++s)
                largestError = std::max (largestError, std::abs (buffers[0].getSample (c, s) + buffers[1].getSample (c, s) + buffers[2].getSample (c, s) - signal.getSample (c, s)));

        EXPECT_GT (switches, 20);
        EXPECT_LT (largestError, 3.0e-7f);
    }
}
