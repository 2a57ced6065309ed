#include "export/BlindExport.h"

int exportToFolder (QuenlarAudioProcessor&, const juce::File&, const std::vector<int>&, const juce::String&,
                    const std::function<void()>&)
{
    return 0;
}
