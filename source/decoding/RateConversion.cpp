#include "decoding/RateConversion.h"

#include "decoding/LoadProgress.h"

#include <soxr.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{
/** Input frames converted between two looks at the cancel flag. */
constexpr size_t conversionStep = 1 << 16;

struct ResamplerDeleter
{
    void operator() (soxr_t resampler) const noexcept { soxr_delete (resampler); }
};

using Resampler = std::unique_ptr<std::remove_pointer_t<soxr_t>, ResamplerDeleter>;

/** Very high quality (28-bit precision, about 170 dB of stopband), linear phase so that every
    frequency keeps its timing, on planar floats as the buffers hold them. One thread: the
    loader already runs a conversion per track. */
Resampler makeResampler (double fileRate, double hostRate, int channels)
{
    const auto io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const auto quality = soxr_quality_spec (SOXR_VHQ, SOXR_LINEAR_PHASE);
    const auto runtime = soxr_runtime_spec (1);
    soxr_error_t error = nullptr;
    Resampler resampler (soxr_create (fileRate, hostRate, (unsigned) channels, &error, &io, &quality, &runtime));

    if (error != nullptr)
        resampler.reset();

    return resampler;
}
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
    std::vector<const float*> input ((size_t) channels);
    std::vector<float*> output ((size_t) channels);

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

    const auto resampler = makeResampler (fileRate, hostRate, channels);

    if (resampler == nullptr)
    {
        converted = juce::AudioBuffer<float>();
        return false;
    }

    // The resampler gives its first output sample for input time 0 (it holds back its own
    // delay), so feeding it the whole source and then an end of input yields the track in
    // time with the original; the tail it holds comes out with the end. A few samples short
    // of the rounded-up length stay silent, and any beyond it are dropped.
    const auto sourceLength = (size_t) source.getNumSamples();
    size_t used = 0;
    size_t done = 0;

    while (done < (size_t) length)
    {
        if (isLoadCancelled (progress))
        {
            converted = juce::AudioBuffer<float>();
            return false;
        }

        const auto count = std::min (conversionStep, sourceLength - used);

        for (int channel = 0; channel < channels; ++channel)
        {
            input[(size_t) channel] = source.getReadPointer (channel) + used;
            output[(size_t) channel] = converted.getWritePointer (channel) + done;
        }

        size_t taken = 0;
        size_t made = 0;
        const auto ending = used == sourceLength;
        const auto error = soxr_process (resampler.get(), ending ? nullptr : input.data(), count, &taken,
                                         output.data(), (size_t) length - done, &made);

        if (error != nullptr)
        {
            converted = juce::AudioBuffer<float>();
            return false;
        }

        used += taken;
        done += made;
        reportLoadProgress (progress, LoadProgress::Phase::converting, (double) done / (double) length);

        if (ending && made == 0)
            break;
    }

    return true;
}
} // namespace RateConversion
