#include "engine/RateConversion.h"

#include <cmath>
#include <limits>
#include <new>

namespace
{
constexpr int latencySamples = 2;
static_assert ((float) latencySamples == juce::LagrangeInterpolator::getBaseLatency());
} // namespace

namespace RateConversion
{
bool isCopiedUnchanged (double fileRate, double hostRate)
{
    return std::abs (fileRate - hostRate) < copyTolerance;
}

int64_t convertedLength (int length, double fileRate, double hostRate)
{
    if (isCopiedUnchanged (fileRate, hostRate))
        return length;

    const auto exact = std::ceil ((double) length / (fileRate / hostRate));

    // Anything beyond a buffer's reach, or not a number at all, is reported as too long.
    if (!(exact <= (double) std::numeric_limits<int>::max()))
        return (int64_t) std::numeric_limits<int>::max() + 1;

    return (int64_t) exact;
}

bool fitsBuffer (int64_t length)
{
    return length > 0 && length <= std::numeric_limits<int>::max();
}

bool convert (const juce::AudioBuffer<float>& source, double fileRate, double hostRate,
              juce::AudioBuffer<float>& converted)
{
    converted = juce::AudioBuffer<float>();

    const auto length = convertedLength (source.getNumSamples(), fileRate, hostRate);

    if (!fitsBuffer (length))
        return false;

    try
    {
        if (isCopiedUnchanged (fileRate, hostRate))
        {
            converted.makeCopyOf (source);
            return true;
        }

        converted.setSize (source.getNumChannels(), (int) length);
    }
    catch (const std::bad_alloc&)
    {
        converted = juce::AudioBuffer<float>();
        return false;
    }

    converted.clear();
    const auto ratio = fileRate / hostRate;

    // The interpolator answers a couple of input samples late. Its history is filled with the
    // first ones before it is asked for anything, so that output sample k sits at input time
    // k * ratio exactly and a converted track lines up with one that needed no conversion.
    const auto primed = source.getNumSamples() > latencySamples ? latencySamples : 0;

    for (int channel = 0; channel < source.getNumChannels(); ++channel)
    {
        const auto* input = source.getReadPointer (channel);
        juce::LagrangeInterpolator interpolator;
        float discarded[latencySamples];
        interpolator.process (1.0, input, discarded, primed);

        // Telling the interpolator how much input there is keeps it inside the source even
        // when rounding in its running position asks for one sample beyond the end.
        interpolator.process (ratio,
                              input + primed,
                              converted.getWritePointer (channel),
                              (int) length,
                              source.getNumSamples() - primed,
                              0);
    }

    return true;
}
} // namespace RateConversion
