#pragma once

#include <atomic>

/** What a running load shares with the rest of the program: how far it has come, in which
    phase, and whether it should give up. The load writes the progress and polls the cancel
    flag between steps; any thread may read the one and set the other. */
class LoadProgress
{
public:
    enum class Phase
    {
        decoding,
        converting,
        measuring
    };

    void cancel() noexcept { cancelled.store (true); }
    bool isCancelled() const noexcept { return cancelled.load(); }

    /** Records that the load is `fraction` (0..1) of the way through a phase. */
    void report (Phase newPhase, double fraction) noexcept;

    Phase getPhase() const noexcept { return (Phase) phase.load(); }

    /** The whole load's progress, 0..1, the phases weighted by their usual share of the time. */
    float getProgress() const noexcept { return progress.load(); }

private:
    std::atomic<bool> cancelled { false };
    std::atomic<int> phase { (int) Phase::decoding };
    std::atomic<float> progress { 0.0f };

    static_assert (std::atomic<float>::is_always_lock_free);
};

/** True when there is a load and it was cancelled. */
inline bool isLoadCancelled (const LoadProgress* progress) noexcept
{
    return progress != nullptr && progress->isCancelled();
}

/** Reports to a load's progress when there is one. */
inline void reportLoadProgress (LoadProgress* progress, LoadProgress::Phase phase, double fraction) noexcept
{
    if (progress != nullptr)
        progress->report (phase, fraction);
}
