#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
/** Holds the track lock on a thread of its own for a while, as a track being swapped in does. */
class LockHolder
{
public:
    LockHolder (juce::CriticalSection& lock, int holdMs)
        : thread ([this, &lock, holdMs]
                  {
                      const juce::ScopedLock held (lock);
                      holding.store (true);
                      juce::Thread::sleep (holdMs); })
    {
        while (! holding.load())
            std::this_thread::yield();
    }

    ~LockHolder() { thread.join(); }

private:
    std::atomic<bool> holding{false};
    std::thread thread;
};

juce::AudioBuffer<float> renderWhileLocked (QuenlarAudioProcessor& processor, int samples)
{
    juce::AudioBuffer<float> block (2, samples);
    juce::MidiBuffer midi;
    const LockHolder holder (ProcessorTestAccess::audioLock (processor), 50);
    processor.processBlock (block, midi);
    return block;
}
} // namespace

TEST (OfflineRender, WaitsForTheTrackLockInsteadOfRenderingSilence)
{
    TemporaryHome home;
    auto processor = makePreparedProcessor (48000.0);
    const auto ramp = makeRamp (2, 48000);
    fillSlot (*processor, 0, ramp);
    processor->startPlayback();
    playSteadilyFrom (*processor, 0);

    // Rendering offline, every block is the track, however long the lock is held.
    processor->setNonRealtime (true);

    for (int b = 0; b < 3; ++b)
    {
        const auto block = renderWhileLocked (*processor, 512);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (block.getSample (c, i), ramp.getSample (c, b * 512 + i)) << "block " << b << " sample " << i;
    }

    EXPECT_EQ (processor->position(), 3 * 512);

    // In real time the audio thread never waits: the same hold costs a silent block and the
    // timeline stands.
    processor->setNonRealtime (false);
    const auto block = renderWhileLocked (*processor, 512);
    EXPECT_EQ (block.getMagnitude (0, 512), 0.0f);
    EXPECT_EQ (processor->position(), 3 * 512);
}
