#include "support/LoadWaiting.h"

#include "support/ComponentTesting.h"

bool waitForLoads (QuenlarAudioProcessor& processor, int deadlineMs)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + (juce::uint32) deadlineMs;

    while (processor.areTracksLoading() || processor.getNumRunningLoads() > 0)
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
            return false;

        pumpMessages (2);
    }

    // The last load's hand-back may still be queued behind the one that ended it.
    pumpMessages (5);
    return true;
}
