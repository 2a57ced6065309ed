/*
 * Applies loudness matching and then runs an action that waits for it, polling the processor on a
 * timer while the match is measured. begin either runs the action at once, reports failure at
 * once, or stores both callbacks and starts the timer. timerCallback later runs one of them, and
 * cancel clears both.
 */
#include "blindstate/MatchFirst.h"

#include "engine/QuenlarAudioProcessor.h"

namespace
{
constexpr int loudnessMatchJob = 0;

bool isMeasuring (AnalysisStatus status)
{
    return status == AnalysisStatus::running || status == AnalysisStatus::waitingForLoads;
}
} // namespace

MatchFirst::MatchFirst (QuenlarAudioProcessor& processorToUse)
    : processor (processorToUse)
{
}

MatchFirst::~MatchFirst()
{
    stopTimer();
}

bool MatchFirst::matchSounds() const
{
    return processor.matchApplied() && ! processor.isRematchPending();
}

void MatchFirst::begin (std::function<void()> then, std::function<void()> gaveUp)
{
    cancel();

    // A match sounds only when it is applied with no rematch pending.
    if (! matchSounds() && processor.matchReady() && ! processor.matchApplied())
        processor.applyMatch();

    if (matchSounds())
    {
        if (then)
            then();

        return;
    }

    if (! isMeasuring (processor.analysisStatus()))
        processor.startAnalysis (loudnessMatchJob);

    // Refused at once (fewer than two tracks): there is nothing to wait for.
    if (! isMeasuring (processor.analysisStatus()))
    {
        if (gaveUp)
            gaveUp();

        return;
    }

    action = std::move (then);
    failure = std::move (gaveUp);
    startTimer (checkIntervalMs);
}

void MatchFirst::cancel()
{
    stopTimer();
    action = nullptr;
    failure = nullptr;
}

void MatchFirst::timerCallback()
{
    if (matchSounds())
    {
        // Each callback is moved out before cancel clears the members, and it runs only after the
        // timer has stopped. A callback that calls begin again therefore starts a fresh wait and
        // is not overwritten.
        auto then = std::move (action);
        cancel();

        if (then)
            then();

        return;
    }

    if (! isMeasuring (processor.analysisStatus()))
    {
        auto gaveUp = std::move (failure);
        cancel();

        if (gaveUp)
            gaveUp();
    }
}
