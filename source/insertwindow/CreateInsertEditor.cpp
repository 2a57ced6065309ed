#include "insertwindow/InsertEditor.h"

// Defined with the window, so that the processor never includes the window's header.
juce::AudioProcessorEditor* QuenlarInsertProcessor::createEditor()
{
    return new InsertEditor (*this);
}
