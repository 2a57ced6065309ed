#pragma once

#include <juce_core/juce_core.h>

/** The host rates --host-rate accepts: those hosts and audio interfaces run the plug-in
    at, 8 kHz to 384 kHz, the span its measurement and conversion are tested over. A rate
    beyond it is a typing slip (a megahertz turns minutes of audio into gigabytes), so it
    is refused rather than tried. */
namespace HostRates
{
constexpr double lowest = 8000.0;
constexpr double highest = 384000.0;

inline bool isSupported (double rate)
{
    return rate >= lowest && rate <= highest;
}

/** The span as the help and the error messages name it. */
inline juce::String describe()
{
    return juce::String ((int) lowest) + " to " + juce::String ((int) highest) + " Hz";
}
} // namespace HostRates
