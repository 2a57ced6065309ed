#pragma once

#include <juce_events/juce_events.h>

#include <functional>

class QuenlarAudioProcessor;

/** Turns loudness matching on and then carries on with what waited for it (a blind test's
    start, the switch to blind mode). A match that is ready is applied at once; otherwise it
    is measured, and the action runs once the match sounds. A match that cannot be made
    (too few measurable tracks) drops the action and reports that instead. Message thread
    only. */
class MatchFirst : private juce::Timer
{
public:
    explicit MatchFirst (QuenlarAudioProcessor& processorToUse);
    ~MatchFirst() override;

    /** Replaces an action still waiting. `gaveUp` is called instead of `then` when no match
        came of it. */
    void begin (std::function<void()> then, std::function<void()> gaveUp = {});
    void cancel();
    bool isWaiting() const { return isTimerRunning(); }

    /** How often the match is looked at while it is measured. */
    static constexpr int checkIntervalMs = 20;

private:
    void timerCallback() override;
    bool matchSounds() const;

    QuenlarAudioProcessor& processor;
    std::function<void()> action;
    std::function<void()> failure;

    JUCE_DECLARE_NON_COPYABLE (MatchFirst)
};
