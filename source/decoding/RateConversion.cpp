#include "decoding/RateConversion.h"

#include "decoding/RateConverter.h"
#include "decoding/LoadProgress.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace
{
/** Input frames converted between two looks at the cancel flag. */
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

    const auto channels = source.getNumChannels();

    try
    {
        if (isCopiedUnchanged (fileRate, hostRate))
        {
            converted.makeCopyOf (source);
            return true;
        }

        converted.setSize (channels, (int) length);
    }
    catch (const std::bad_alloc&)
    {
        converted = juce::AudioBuffer<float>();
        return false;
    }

    converted.clear();

    if (channels == 0)
        return true;

    // Output sample k is the source at time k / hostRate, and the tail the filter holds comes
    // out with the end. A few samples short of the rounded-up length stay silent, and any
    // beyond it are dropped.
    BufferSink sink (converted);
    RateConverter converter (fileRate, hostRate, channels, sink);
    const auto sourceLength = source.getNumSamples();
    std::vector<const float*> input ((size_t) channels);

    for (int used = 0; converter.isReady() && used < sourceLength;)
    {
        if (isLoadCancelled (progress))
            break;

        const auto count = std::min (conversionStep, sourceLength - used);

        for (int channel = 0; channel < channels; ++channel)
            input[(size_t) channel] = source.getReadPointer (channel, used);

        if (! converter.append (input.data(), count))
            break;

        used += count;
        reportLoadProgress (progress, LoadProgress::Phase::converting, (double) used / (double) sourceLength);

        if (used == sourceLength && converter.finish())
            return true;
    }

    converted = juce::AudioBuffer<float>();
    return false;
}
} // namespace RateConversion
