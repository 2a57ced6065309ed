#pragma once

#include <cstdint>
#include <vector>

/** How a blind export hides where its files came from in their samples: every file of one
    export covers the same stretch of the timeline, starts and ends with the same short fade,
    and is dithered and quantised to one word length, the coarsest of the exported sources,
    so that neither lengths, trailing silence, the gain grid nor the sources' word lengths
    tell the files apart. Pure functions, free of any processor. */
namespace BlindSamples
{
constexpr int widestWordBits = 24;
constexpr int narrowestWordBits = 8;

/** The fade at both ends of a blind export, long enough to hide the click of a cut in the
    middle of the music and short enough to leave the music alone. */
constexpr double fadeSeconds = 0.010;

/** The word length a source is written at: its integer PCM word length clamped to 8..24;
    float, compressed and deeper sources (pcmBits 0 or above 24) count as 24. */
int wordBitsOfSource (int pcmBits) noexcept;

/** The export's word length: the coarsest of its sources'; 24 with none. */
int exportWordBits (const std::vector<int>& sourcePcmBits) noexcept;

/** Where a track lies on the timeline: its first frame at `offset`, `length` frames long. */
struct TimelineTrack
{
    int64_t offset = 0;
    int64_t length = 0;
};

/** A stretch [start, end) of the timeline; empty when end <= start. */
struct Span
{
    int64_t start = 0;
    int64_t end = 0;

    bool isEmpty() const noexcept { return end <= start; }
    int64_t length() const noexcept { return isEmpty() ? 0 : end - start; }
};

/** The stretch of the timeline (which begins at 0) where every track has audio. */
Span commonSpan (const std::vector<TimelineTrack>& tracks) noexcept;

/** The fade's length in frames at a rate, at most half the file so the two ends never
    overlap. */
int64_t fadeFrames (double sampleRate, int64_t fileLength) noexcept;

/** The raised-cosine gain at a frame of a file of `length` frames that fades in over its
    first `fade` frames and out over its last: 0.5 (1 - cos (pi (k + 0.5) / fade)) for the
    k-th frame from either end, 1 in between. */
double fadeGain (int64_t frame, int64_t length, int64_t fade) noexcept;

/** 64 random bits for one sample, from the file's seed, the frame and the channel, so that
    a file is dithered the same whichever blocks it is written in. */
uint64_t ditherNoise (uint64_t seed, int64_t frame, int channel) noexcept;

/** The 24-bit code of a sample dithered and quantised to `wordBits`: the sample in steps of
    that word length plus triangular noise of +-1 step (the difference of two uniform values
    from `noise`), rounded, clamped, and moved to the top of 24 bits. Sets `clipped` when the
    sample itself (not its dither) lies beyond full scale. NaN gives 0. */
int ditheredCode24 (float sample, int wordBits, uint64_t noise, bool& clipped) noexcept;
} // namespace BlindSamples
