#include "engine/QuenlarAudioProcessor.h"

bool QuenlarAudioProcessor::loadTrack (int, const juce::File&)
{
    return false;
}

void QuenlarAudioProcessor::convertToHostRate (TrackSlot&)
{
}

void QuenlarAudioProcessor::prepareToPlay (double sampleRate, int)
{
    if (sampleRate <= 0.0)
        return;

    hostSampleRate = sampleRate;
    fadeLength = (int) std::llround (sampleRate * 0.008);
}
