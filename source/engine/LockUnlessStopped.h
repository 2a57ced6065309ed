#pragma once

#include "analysis/StopRequest.h"

#include <juce_core/juce_core.h>

/** Holds a lock like juce::ScopedLock, but stops waiting for it as soon as it is asked to
    stop, so that a background job queued behind a long rate conversion or a long read can
    still be stopped at once. Background threads only: it polls every millisecond. */
class LockUnlessStopped
{
public:
    LockUnlessStopped (const juce::CriticalSection& lockToHold, const StopRequest& shouldStop)
        : lock (lockToHold)
    {
        while (! (held = lock.tryEnter()))
        {
            if (stopRequested (shouldStop))
                return;

            juce::Thread::sleep (1);
        }
    }

    ~LockUnlessStopped()
    {
        if (held)
            lock.exit();
    }

    bool isHeld() const { return held; }

private:
    const juce::CriticalSection& lock;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (LockUnlessStopped)
};
