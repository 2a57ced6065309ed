#include "analysis/TruePeak.h"

double measureTruePeak (const juce::AudioBuffer<float>&, double)
{
    return -120.0;
}
