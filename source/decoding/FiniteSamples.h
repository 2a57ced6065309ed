#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>

/** Telling NaN and infinity apart from real samples. The tests look at the bits, so that
    they hold whatever floating-point shortcuts the compiler is allowed to take. */
namespace FiniteSamples
{
/** Non-zero for NaN and the infinities (all exponent bits set), else 0. Inline, branch-free
    and an integer, so that a loop ORing it over samples runs as one vectorised pass (the
    compiler does not vectorise an OR of bools). The exponent plus one carries into the sign
    bit only when every exponent bit is set: one mask and one add per sample, no compare. */
inline uint32_t fullExponentFlag (float value) noexcept
{
    constexpr uint32_t exponentBits = 0x7f800000u;
    constexpr uint32_t exponentOne = 0x00800000u;
    uint32_t bits;
    std::memcpy (&bits, &value, sizeof (bits));
    return ((bits & exponentBits) + exponentOne) & 0x80000000u;
}

/** The largest sample magnitude a file may hold: 2^24, +144 dBFS. Far above any real
    recording (even one stored as floats on a 24-bit integer scale), and far enough below
    the float range that rate conversion, mixing and any gain the engine sets stay finite. */
constexpr float largestFileSample = 16777216.0f;

/** The largest magnitude among every channel's samples; infinity when any is NaN or
    infinite. Compared as integers (the bits of a positive float order as its value), so it
    runs as one vectorised pass. */
float peakMagnitude (const juce::AudioBuffer<float>& audio) noexcept;

/** True when every sample is finite and no larger than `largestFileSample`. */
bool allWithinFileRange (const juce::AudioBuffer<float>& audio) noexcept;

/** True when the value is neither NaN nor an infinity. */
bool isFinite (float value) noexcept;

/** True when every sample of every channel is finite. */
bool allFinite (const juce::AudioBuffer<float>& audio) noexcept;

/** Replaces every non-finite sample of the block with silence. Allocates nothing. */
void silenceNonFinite (juce::AudioBuffer<float>& block) noexcept;
} // namespace FiniteSamples
