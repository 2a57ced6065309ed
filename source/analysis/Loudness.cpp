#include "analysis/Loudness.h"

double measureIntegratedLoudness (const juce::AudioBuffer<float>&, double)
{
    return -120.0;
}
