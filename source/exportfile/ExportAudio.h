#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

/** Supplies a track's samples to the writer a stretch at a time, for a track that another
    thread may replace while it is written: each stretch is copied only while the track is
    known to be the one the export began with. */
class ExportAudioFeed
{
public:
    virtual ~ExportAudioFeed() = default;

    /** Copies frames [start, start + count) of the track, as far as it reaches, into `into`,
        which it sizes to the frames copied. Returns false when the file must not be
        finished (the export was cancelled, or the track changed), with why in `reason`. */
    virtual bool copy (int64_t start, int count, juce::AudioBuffer<float>& into, juce::String& reason) = 0;
};

/** One exported file's audio, described rather than copied: a track's samples times a gain,
    widened to a channel count (the track's last channel repeating) and lengthened to a frame
    count (silence past the track's end). The writer pulls it a block at a time, so an export
    never holds more than a small scratch buffer besides the tracks themselves. */
struct ExportAudio
{
    const juce::AudioBuffer<float>* source = nullptr;
    int numChannels = 0;
    int64_t numSamples = 0;
    float gain = 1.0f;

    /** Where the track sits in the file: frame t of the file holds the track's frame
        t - offset. A positive offset starts the file with that much silence; a negative one
        leaves the track's first frames out. */
    int64_t offset = 0;

    /** When set, the track's samples come from here a stretch at a time instead of from
        `source`. */
    ExportAudioFeed* feed = nullptr;

    /** 0 writes the samples exactly (see pcm24Code). 8 to 24 dithers every sample of the
        file, silence included, and quantises it to that word length (BlindSamples), seeded
        by ditherSeed. */
    int wordBits = 0;
    uint64_t ditherSeed = 0;

    /** Frames of raised-cosine fade at the file's start and end; 0 for none. */
    int64_t fadeFrames = 0;

    /** The buffer as it is, at unity gain. */
    static ExportAudio of (const juce::AudioBuffer<float>& buffer);

    /** Writes frames [start, start + count) as 24-bit codes, left-aligned in 32 bits as the
        framework's integer writers take them, into `channels` (numChannels pointers). With
        wordBits 0 each sample is rounded from x * 2^23 and clamped to the 24-bit range, so a
        16- or 24-bit source at unity gain comes back bit for bit; otherwise it is faded and
        dithered as wordBits says. Returns how many samples were clamped. */
    int64_t readPcm24 (int64_t start, int count, int* const* channels) const;
};

/** The 24-bit code of a sample: x * 2^23 rounded, clamped to [-2^23, 2^23 - 1]; sets
    `clipped` when it had to be clamped. NaN, which a loaded track never holds, gives 0. */
int pcm24Code (float sample, bool& clipped) noexcept;

/** What writing one exported file came to. */
struct ExportWavResult
{
    bool written = false;
    int64_t clippedSamples = 0;

    /** Why the file could not be written, in a few plain words; empty when it was. */
    juce::String failure;

    explicit operator bool() const noexcept { return written; }
};
