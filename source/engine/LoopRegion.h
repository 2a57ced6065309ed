#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

/** A loop of the shared timeline, from start (inclusive) to end (exclusive); end <= start
    means there is none. Playback that runs into the end wraps back to the start through a
    seam fade: over the last fadeLength samples before the end, the material there fades out
    while the material from the start fades in, and the timeline then goes on just after
    that faded-in material. Every sample heard comes from inside the loop. */
struct LoopRegion
{
    int64_t start = 0;
    int64_t end = 0;

    bool isActive() const noexcept { return end > start; }
    int64_t length() const noexcept { return isActive() ? end - start : 0; }

    /** The shortest loop that leaves room for a whole seam fade after its start and before
        its end, so that the faded-in material never overlaps the faded-out one. */
    static int64_t minimumLength (int fadeLength) noexcept { return std::max<int64_t> (2 * (int64_t) fadeLength, 1); }

    /** Playback at this position will run into the loop's end (and so never reaches the
        end of a track while the loop lasts). */
    bool catches (int64_t position) const noexcept { return isActive() && position < end; }

    /** A stretch of the timeline that is read the same way throughout. */
    struct Run
    {
        int64_t length = std::numeric_limits<int64_t>::max();
        bool inSeam = false;
        int64_t seamStart = 0;
        /** How far before a seam position the material that fades in lies. */
        int64_t seamJump = 0;
    };

    /** The run that begins at a position: up to the seam, through the seam to the end, or
        (where the loop does not catch the position) unbounded. */
    Run runFrom (int64_t position, int fadeLength) const noexcept
    {
        if (! catches (position))
            return {};

        const auto seamStart = end - fadeLength;

        if (position < seamStart)
            return {seamStart - position, false, seamStart, 0};

        return {end - position, true, seamStart, seamStart - start};
    }

    /** Where the timeline goes on after a run that ended at this position: past the loop's
        end it resumes right after the material the seam faded in. */
    int64_t continueFrom (int64_t position, int fadeLength) const noexcept
    {
        return isActive() && position == end ? start + fadeLength : position;
    }

    /** Where the timeline is a number of samples after a position, wrapping as playback
        does: each time it reaches the end it goes on from just after the faded-in material. */
    int64_t advance (int64_t position, int64_t samples, int fadeLength) const noexcept
    {
        const auto next = position + samples;

        if (! catches (position) || next < end)
            return next;

        const auto resume = start + fadeLength;
        const auto cycle = std::max<int64_t> (end - resume, 1);
        return resume + (next - end) % cycle;
    }
};
