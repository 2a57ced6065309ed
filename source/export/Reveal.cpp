#include "export/Reveal.h"

#include "engine/QuenlarAudioProcessor.h"

juce::String revealedNameFor (QuenlarAudioProcessor& processor, const juce::File& file)
{
    const auto name = processor.readStoredName (file);
    return name.isNotEmpty() ? name : juce::String ("No stored name found");
}
