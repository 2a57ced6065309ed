#include "engine/QuenlarAudioProcessor.h"

bool QuenlarAudioProcessor::writeExportWav (const juce::AudioBuffer<float>&, const juce::File&, const juce::String&)
{
    return false;
}

juce::String QuenlarAudioProcessor::readStoredName (const juce::File&)
{
    return {};
}
