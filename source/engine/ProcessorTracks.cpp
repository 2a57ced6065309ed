/*
 * Runs the callback while holding the storage lock unless the stop request ends the wait first,
 * and reports whether it ran.
 */
#include "engine/QuenlarAudioProcessor.h"

#include "engine/LockUnlessStopped.h"

bool QuenlarAudioProcessor::holdTracks (const StopRequest& shouldStop, const std::function<void()>& whileHeld) const
{
    const LockUnlessStopped lock (trackStorageLock, shouldStop);

    if (! lock.isHeld())
        return false;

    whileHeld();
    return true;
}
