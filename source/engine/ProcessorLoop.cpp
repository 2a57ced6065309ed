/*
 * Stores the loop as two atomics written under loopWriteLock between two increments of a version
 * counter, which is odd while a write is under way, so the audio thread can read both ends without
 * the lock. Writers clamp to the play length and refuse loops too short for a whole seam fade;
 * readLoopRegionForBlock keeps the last consistent pair when its read overlaps a write.
 */
#include "engine/QuenlarAudioProcessor.h"

bool QuenlarAudioProcessor::setLoopRegion (int64_t start, int64_t end)
{
    const auto length = getPlayLength();
    // For example, with a play length of 1000, a request for -5 to 2000 becomes 0 to 1000.
    const auto from = std::clamp<int64_t> (start, 0, length);
    const auto to = std::clamp<int64_t> (end, 0, length);

    if (to - from < LoopRegion::minimumLength (fadeLength.load()))
        return false;

    storeLoopRegion (from, to);
    return true;
}

void QuenlarAudioProcessor::clearLoopRegion()
{
    // A start outside the loop was drawn to the loop's start; it stays there, held as the cue.
    const auto start = getStartPosition();
    storeLoopRegion (0, 0);

    if (getStartPosition() != start)
        setStartPosition (start);
}

bool QuenlarAudioProcessor::hasLoopRegion() const
{
    return getLoopRegion().isActive();
}

LoopRegion QuenlarAudioProcessor::getLoopRegion() const
{
    const juce::ScopedLock lock (loopWriteLock);
    // Read under the lock, both ends come from the same write.
    const LoopRegion loop { loopStart.load(), loopEnd.load() };
    return loop.isActive() ? loop : LoopRegion {};
}

void QuenlarAudioProcessor::fitLoopToPlayLength()
{
    const auto loop = getLoopRegion();

    if (! loop.isActive())
        return;

    const auto end = std::min (loop.end, getPlayLength());

    // A loop that the shorter play length cuts below its minimum is dropped altogether.
    if (end - loop.start < LoopRegion::minimumLength (fadeLength.load()))
        storeLoopRegion (0, 0);
    else if (end != loop.end)
        storeLoopRegion (loop.start, end);
}

void QuenlarAudioProcessor::storeLoopRegion (int64_t start, int64_t end)
{
    const juce::ScopedLock lock (loopWriteLock);
    loopVersion.fetch_add (1);
    // An empty or reversed pair is stored as 0 and 0, so every inactive loop looks the same.
    loopStart.store (end > start ? start : 0);
    loopEnd.store (end > start ? end : 0);
    loopVersion.fetch_add (1);
}

LoopRegion QuenlarAudioProcessor::readLoopRegionForBlock (int crossfadeLength) noexcept
{
    const auto before = loopVersion.load();

    // An odd version means a write is in progress, so this block reuses the previous block's loop.
    if ((before & 1u) == 0)
    {
        const LoopRegion loop { loopStart.load(), loopEnd.load() };

        // A version that moved during the two reads means a write overlapped them, and blockLoop
        // keeps its previous value.
        if (loopVersion.load() == before)
            blockLoop = loop;
    }

    // A rate change can leave a rescaled loop a sample or two shorter than its fade needs.
    if (blockLoop.length() < LoopRegion::minimumLength (crossfadeLength))
        return {};

    return blockLoop;
}
