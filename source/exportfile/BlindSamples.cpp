/*
 * Pure arithmetic for blind exports, with no state. ExportAudio supplies the word length, fade
 * length and seed, then calls fadeGain, ditherNoise and ditheredCode24 for each sample.
 */
#include "exportfile/BlindSamples.h"

#include <algorithm>
#include <cmath>

namespace BlindSamples
{
int wordBitsOfSource (int pcmBits) noexcept
{
    // 16 stays 16, 4 rises to 8, and 0 or 32 count as 24.
    if (pcmBits <= 0 || pcmBits > widestWordBits)
        return widestWordBits;

    return std::max (pcmBits, narrowestWordBits);
}

int exportWordBits (const std::vector<int>& sourcePcmBits) noexcept
{
    auto bits = widestWordBits;

    for (const auto source : sourcePcmBits)
        bits = std::min (bits, wordBitsOfSource (source));

    return bits;
}

Span commonSpan (const std::vector<TimelineTrack>& tracks) noexcept
{
    if (tracks.empty())
        return {};

    Span span{0, INT64_MAX};

    for (const auto& track : tracks)
    {
        // The span runs from the latest offset to the earliest end, so offsets 0 and 10 with 100
        // frames each give [10, 100). Tracks that do not overlap leave end <= start, an empty
        // span.
        span.start = std::max (span.start, track.offset);
        span.end = std::min (span.end, track.offset + track.length);
    }

    return span;
}

int64_t fadeFrames (double sampleRate, int64_t fileLength) noexcept
{
    if (! (sampleRate > 0.0) || fileLength <= 0)
        return 0;

    // At 48000 Hz the fade is 480 frames, but a 600-frame file gets 300. A NaN rate fails the
    // positive test and gives 0.
    return std::min ((int64_t) std::llround (sampleRate * fadeSeconds), fileLength / 2);
}

double fadeGain (int64_t frame, int64_t length, int64_t fade) noexcept
{
    if (fade <= 0)
        return 1.0;

    // fromEnd is the distance to the nearer end. The half-frame offset keeps the first frame just
    // above 0 and the fade's last frame just below 1: about 2.7e-6 and 1 - 2.7e-6 for a 480-frame
    // fade.
    const auto fromEnd = std::min (frame, length - 1 - frame);

    if (fromEnd >= fade)
        return 1.0;

    constexpr double pi = 3.14159265358979323846;
    return 0.5 * (1.0 - std::cos (pi * ((double) fromEnd + 0.5) / (double) fade));
}

// Each frame spans 256 indices, so every channel below 256 gets an index of its own.
uint64_t ditherNoise (uint64_t seed, int64_t frame, int channel) noexcept
{
    // splitmix64 over the sample's index: every output bit depends on every input bit.
    uint64_t z = seed + ((uint64_t) frame * 0x100u + (uint64_t) channel + 1u) * 0x9e3779b97f4a7c15u;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

int ditheredCode24 (float sample, int wordBits, uint64_t noise, bool& clipped) noexcept
{
    const auto bits = std::clamp (wordBits, narrowestWordBits, widestWordBits);
    const auto steps = std::ldexp (1.0, bits - 1);
    const auto scaled = (double) sample * steps;

    if (std::isnan (scaled))
        return 0;

    const auto largest = steps - 1.0;
    const auto smallest = -steps;

    if (scaled >= largest + 0.5 || scaled <= smallest - 0.5)
        clipped = true;

    constexpr double toUnit = 1.0 / 4294967296.0;
    const auto first = (double) (uint32_t) (noise >> 32) * toUnit;
    const auto second = (double) (uint32_t) noise * toUnit;
    // first - second lies in (-1, 1) with a triangular distribution. At 16 bits there are 32768
    // steps, so sample 0.5 scales to 16384. A noise difference of 0.3 floors 16384.8 to 16384,
    // which is returned as 16384 * 256.
    const auto code = std::clamp (std::floor (scaled + (first - second) + 0.5), smallest, largest);

    return (int) code * (1 << (widestWordBits - bits));
}
} // namespace BlindSamples
