#include "engine/QuenlarAudioProcessor.h"

juce::File QuenlarAudioProcessor::getPreferencesFile() const
{
    return {};
}

void QuenlarAudioProcessor::loadPreferences()
{
}

void QuenlarAudioProcessor::savePreferences()
{
}
