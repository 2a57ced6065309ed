#include "export/Reveal.h"

juce::String revealedNameFor (QuenlarAudioProcessor&, const juce::File&)
{
    return "No stored name found";
}
