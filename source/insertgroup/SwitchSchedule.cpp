/*
 * Packs a crossfade into one atomic word, with the previous member in the low 4 bits, the target
 * in the next 4 and the start sample above them. Every reader therefore gets a consistent triple
 * from a single load, and any member can compute its gain for any sample from it.
 */
#include "insertgroup/SwitchSchedule.h"

#include <algorithm>

namespace
{
constexpr int memberBits = 4;
constexpr uint64_t memberMask = (1u << memberBits) - 1;
constexpr int startShift = 2 * memberBits;
// The largest start that fits in the 56 bits above the two members.
constexpr int64_t largestStart = (int64_t) (~uint64_t{0} >> startShift);
} // namespace

uint64_t SwitchSchedule::pack (int previous, int target, int64_t start) noexcept
{
    // Negative starts become 0, and larger ones stop at largestStart instead of spilling into the
    // member bits.
    const auto clampedStart = (uint64_t) std::clamp<int64_t> (start, 0, largestStart);
    return (clampedStart << startShift) | ((uint64_t) target & memberMask) << memberBits | ((uint64_t) previous & memberMask);
}

SwitchSchedule::Fade SwitchSchedule::read() const noexcept
{
    const auto w = word.load();
    Fade fade;
    fade.previous = (int) (w & memberMask);
    fade.target = (int) ((w >> memberBits) & memberMask);
    fade.start = (int64_t) (w >> startShift);
    return fade;
}

void SwitchSchedule::playAtOnce (int member) noexcept
{
    word = pack (member, member, 0);
}

void SwitchSchedule::switchTo (int member, int64_t start) noexcept
{
    word = pack (read().target, member, start);
}

int SwitchSchedule::target() const noexcept
{
    return read().target;
}

float SwitchSchedule::Fade::gainAt (int member, int64_t clock, int64_t length) const noexcept
{
    // noMember never gets gain, so a fade from or to nobody fades a single member in or out alone.
    const auto plays = [member] (int who)
    { return who == member && who != noMember ? 1.0f : 0.0f; };

    if (previous == target || clock >= start + length)
        return plays (target);

    if (clock < start)
        return plays (previous);

    // Example: start 1000, length 400 and clock 1100 give rising 0.25, so the target is at 0.25
    // and the previous member at 0.75.
    const auto rising = (float) (clock - start) / (float) length;
    return member == target ? rising : (member == previous ? 1.0f - rising : 0.0f);
}

bool SwitchSchedule::Fade::isSteady (int64_t from, int64_t count, int64_t length) const noexcept
{
    return previous == target || from >= start + length || from + count <= start;
}
