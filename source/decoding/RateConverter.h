#pragma once

#include "decoding/FrameSink.h"

#include <memory>
#include <vector>

/** A band-limited conversion from one rate to another as the frames arrive (libsoxr at its
    very-high-quality setting, linear phase), handing what comes out to another sink. Its
    output starts at input time 0 (the filter's delay is taken out), so a track converted in
    any number of pieces is the same as one converted whole. */
class RateConverter final : public FrameSink
{
public:
    RateConverter (double fromRate, double toRate, int channels, FrameSink& output);
    ~RateConverter() override;

    /** False when the library refused these rates; nothing may then be appended. */
    bool isReady() const { return resampler != nullptr; }

    bool append (const float* const* frames, int count) override;

    /** Flushes the filter's tail after the last frames. False on an error of the library or
        of the output. */
    [[nodiscard]] bool finish();

private:
    struct Resampler;

    bool process (const float* const* frames, size_t count);

    std::unique_ptr<Resampler> resampler;
    FrameSink& output;
    juce::AudioBuffer<float> made;
    std::vector<const float*> inputs;

    JUCE_DECLARE_NON_COPYABLE (RateConverter)
};
