#include "decoding/RateConverter.h"

#include <soxr.h>

namespace
{
/** Output frames taken from the library at a time; any ratio just takes more rounds. */
constexpr int outputStep = 1 << 14;
} // namespace

struct RateConverter::Resampler
{
    ~Resampler() { soxr_delete (handle); }

    soxr_t handle = nullptr;
};

/** Very high quality (28-bit precision, about 170 dB of stopband), linear phase so that every
    frequency keeps its timing, on planar floats as the buffers hold them. One thread: the
    loader already runs a conversion per track. */
RateConverter::RateConverter (double fromRate, double toRate, int channels, FrameSink& outputToUse)
    : output (outputToUse)
    , made (juce::jmax (1, channels), outputStep)
    , inputs ((size_t) juce::jmax (1, channels))
{
    const auto io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const auto quality = soxr_quality_spec (SOXR_VHQ, SOXR_LINEAR_PHASE);
    const auto runtime = soxr_runtime_spec (1);
    soxr_error_t error = nullptr;
    auto handle = soxr_create (fromRate, toRate, (unsigned) channels, &error, &io, &quality, &runtime);

    if (error == nullptr && handle != nullptr && channels > 0)
    {
        resampler = std::make_unique<Resampler>();
        resampler->handle = handle;
    }
    else
    {
        soxr_delete (handle);
    }
}

RateConverter::~RateConverter() = default;

bool RateConverter::process (const float* const* frames, size_t count)
{
    const auto ending = frames == nullptr;
    size_t used = 0;

    for (;;)
    {
        for (size_t channel = 0; channel < inputs.size() && ! ending; ++channel)
            inputs[channel] = frames[channel] + used;

        size_t taken = 0;
        size_t produced = 0;
        const auto error = soxr_process (resampler->handle, ending ? nullptr : inputs.data(), count - used, &taken,
                                         const_cast<float**> (made.getArrayOfWritePointers()), (size_t) outputStep, &produced);

        if (error != nullptr || ! output.append (made.getArrayOfReadPointers(), (int) produced))
            return false;

        used += taken;

        // At the end, the tail is out once the library gives nothing more; before it, a full
        // output means more is waiting.
        if (ending)
        {
            if (produced == 0)
                return true;

            continue;
        }

        if (used >= count && produced < (size_t) outputStep)
            return true;

        if (taken == 0 && produced == 0)
            return false;
    }
}

bool RateConverter::append (const float* const* frames, int count)
{
    return resampler != nullptr && (count <= 0 || process (frames, (size_t) count));
}

bool RateConverter::finish()
{
    return resampler != nullptr && process (nullptr, 0);
}
