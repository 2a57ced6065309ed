#pragma once

#include <algorithm>

/** How often the window refreshes. While anything moves, counts down or is pointed at, it
    refreshes at the full rate; once everything has been still for a while it slows to a
    resting rate, which costs an idle window next to nothing and still notices within a
    fraction of a second that something (the host's transport, the pointer) has woken up. */
class RefreshPace
{
public:
    static constexpr int activeIntervalMs = 33;
    static constexpr int restingIntervalMs = 250;

    /** Still ticks at the full rate before slowing: a short pause is not rest. */
    static constexpr int stillTicksBeforeRest = 30;

    /** Called after each tick with whether anything was live in it; returns the interval
        the refresh should run at from now on. */
    int afterTick (bool live) noexcept
    {
        stillTicks = live ? 0 : std::min (stillTicks + 1, stillTicksBeforeRest);
        return intervalMs();
    }

    /** Something happened between ticks (a key, a click): the full rate comes back now. */
    int wake() noexcept
    {
        stillTicks = 0;
        return intervalMs();
    }

    int intervalMs() const noexcept { return stillTicks >= stillTicksBeforeRest ? restingIntervalMs : activeIntervalMs; }

private:
    int stillTicks = 0;
};
