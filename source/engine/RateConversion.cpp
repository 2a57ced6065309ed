#include "engine/RateConversion.h"

#include "loading/LoadProgress.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace
{
constexpr int latencySamples = 2;
static_assert ((float) latencySamples == juce::LagrangeInterpolator::getBaseLatency());

/** Output samples converted between two looks at the cancel flag. */
constexpr int conversionStep = 1 << 16;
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
              juce::AudioBuffer<float>& converted, LoadProgress* progress)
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
    const auto channels = source.getNumChannels();

    for (int channel = 0; channel < channels; ++channel)
    {
        const auto* input = source.getReadPointer (channel);
        auto* output = converted.getWritePointer (channel);
        juce::LagrangeInterpolator interpolator;
        float discarded[latencySamples];
        interpolator.process (1.0, input, discarded, primed);
        int used = primed;

        // Telling the interpolator how much input there is keeps it inside the source even
        // when rounding in its running position asks for one sample beyond the end. It keeps
        // its state between calls, so converting in steps gives the same samples as one call.
        for (int done = 0; done < (int) length;)
        {
            if (isLoadCancelled (progress))
            {
                converted = juce::AudioBuffer<float>();
                return false;
            }

            // Once the source is used up the interpolator is fed silence, as in one call; a
            // single zero sample starts that without reading past the source.
            static constexpr float silence = 0.0f;
            const auto remaining = source.getNumSamples() - used;
            const auto count = std::min (conversionStep, (int) length - done);

            if (remaining > 0)
                used += interpolator.process (ratio, input + used, output + done, count, remaining, 0);
            else
                interpolator.process (ratio, &silence, output + done, count, 1, 0);

            done += count;
            reportLoadProgress (progress, LoadProgress::Phase::converting,
                                ((double) channel + (double) done / (double) length) / (double) channels);
        }
    }

    return true;
}
} // namespace RateConversion
