#include "editor/QuenlarAudioProcessorEditor.h"

// Defined with the window rather than the engine, so that the processor never includes the
// window's header: the engine stays below the window it is shown in.
juce::AudioProcessorEditor* QuenlarAudioProcessor::createEditor()
{
    return new QuenlarAudioProcessorEditor (*this);
}
