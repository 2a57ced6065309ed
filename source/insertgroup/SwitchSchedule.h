#pragma once

#include <atomic>
#include <cstdint>

/** When a group hands its output from one member to another, in one word that every member's
    audio thread reads: the member that played before, the one that plays after, and the
    sample of the group's clock where the crossfade between them begins. Each member works out
    its own gain from it for any sample, so all of them fade at the same sample and their gains
    always add up to one. */
class SwitchSchedule
{
public:
    /** No member: nobody plays. */
    static constexpr int noMember = 15;
    static constexpr int largestMember = 14;

    /** `member` plays from now on, without a fade (the first member of a group, a restored
        session). */
    void playAtOnce (int member) noexcept;

    /** Crossfades from whoever plays at `start` to `member`, beginning at that sample of the
        group clock. A switch that comes during a fade starts from the member the fade was
        going to. */
    void switchTo (int member, int64_t start) noexcept;

    /** The member that plays once any fade is over. */
    int target() const noexcept;

    /** What one member's gains are over a stretch of the clock. */
    struct Fade
    {
        int previous = noMember, target = noMember;
        int64_t start = 0;

        /** The member's gain at a sample of the group clock, for a fade of `length` samples. */
        float gainAt (int member, int64_t clock, int64_t length) const noexcept;

        /** True when the member's gain is the same at every sample of [from, from + count). */
        bool isSteady (int64_t from, int64_t count, int64_t length) const noexcept;
    };

    Fade read() const noexcept;

private:
    static uint64_t pack (int previous, int target, int64_t start) noexcept;

    static_assert (std::atomic<uint64_t>::is_always_lock_free);
    std::atomic<uint64_t> word{pack (noMember, noMember, 0)};
};
