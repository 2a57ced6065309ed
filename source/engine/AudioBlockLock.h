#pragma once

#include <juce_core/juce_core.h>

/** The audio thread's hold on the track lock for one block. In real time it only tries the
    lock, and a busy lock costs a silent block; a host rendering offline waits for it instead,
    since an offline bounce has no deadline and a silent block there would be a gap in the
    file. */
class AudioBlockLock
{
public:
    AudioBlockLock (juce::CriticalSection& lockToHold, bool mayWait) noexcept
        : lock (lockToHold)
    {
        if (mayWait)
        {
            lock.enter();
            held = true;
        }
        else
        {
            held = lock.tryEnter();
        }
    }

    ~AudioBlockLock()
    {
        if (held)
            lock.exit();
    }

    bool isLocked() const noexcept { return held; }

private:
    juce::CriticalSection& lock;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (AudioBlockLock)
};
