#pragma once

#include "decoding/LoadFailure.h"

#include <juce_audio_formats/juce_audio_formats.h>

class LoadProgress;

/** A decoded file: its audio at its own rate, or converted to the host's as it decoded. */
struct DecodedTrack
{
    juce::AudioBuffer<float> audio;
    /** The file's own rate. */
    double sampleRate = 0.0;
    /** The rate `audio` is at: the file's, or the host's when it was converted as it decoded. */
    double audioRate = 0.0;
    /** The word length of integer PCM samples; 0 for float and compressed sources. */
    int pcmBits = 0;
    /** What each channel of `audio` carries, as the file names it (or the usual layout for
        that many channels when it does not). */
    juce::AudioChannelSet layout;
    /** The file holds fewer frames than its header gives (cut short in copying or writing);
        `audio` holds the ones it has. */
    bool shorterThanHeader = false;
};

/** Turns a file into a track's audio without touching a processor, so that playback goes
    on meanwhile. Whatever the file's bytes say, the decode ends, takes memory in proportion
    to the samples the file really holds, yields only finite samples and throws nothing. */
namespace TrackDecoder
{
/** The framework's WAV and AIFF readers copy samples through a buffer of 480 * 3 * 4
    bytes, taking (buffer size / frame size) frames per step: a larger frame makes steps of
    no frames, and the read never ends. */
constexpr int maxFrameBytes = 480 * 3 * 4;

/** The most channels whose 32-bit frame fits that buffer: 1440, far more than any
    recording format carries. Only the first two are kept. */
constexpr int maxChannels = maxFrameBytes / 4;

/** Files of up to this many channels are decoded whole, so that they can be mixed down to
    stereo; of a file with more, only the first two channels are kept. */
constexpr int maxDecodedChannels = 8;

/** The framework converts samples of at most 32 bits. */
constexpr unsigned int maxBitsPerSample = 32;

/** Files are decoded in steps of this many frames; compressed ones into blocks that grow
    with what decodes, since their headers' lengths cannot be checked against their bytes. */
constexpr int decodeStep = 1 << 16;

/** The most frames a compressed file may decode to per byte it holds. The densest honest
    streams (FLAC frames of one constant value, Vorbis packets of silence) stay below about
    5,500 frames a byte; a decoder that keeps giving frames beyond this is padding a length
    its header claims, so memory stays in proportion to the file. */
constexpr int64_t maxFramesPerCompressedByte = 8192;

/** Files at a lower rate are refused as damaged. No recording is made this slowly (8 kHz is
    the lowest in common use), and converting from such a rate would multiply the file's
    frames by as much as the host's rate is higher, so that a few bytes could fill the memory. */
constexpr double lowestFileRate = 1000.0;

/** The rate a decode gives its audio at. */
enum class Output
{
    /** The file's own. */
    fileRate,
    /** The host's, for a file of at most two channels: each decoded step is converted at
        once, so its audio at the file's rate is never held whole. A file of more channels
        comes out at its own rate, to be measured and mixed down before it is converted. */
    hostRate
};

/** Decodes the file with the first of the formats that claims its extension and makes a
    reader for it, as the format manager would. With a progress, the decode reports how far
    it has come and ends with LoadFailure::cancelled soon after the load is cancelled. A file
    whose decode would not fit in the memory available is refused with
    LoadFailure::outOfMemory before it decodes. */
LoadFailure decode (juce::AudioFormatManager& formats, const juce::File& file, double hostRate,
                    DecodedTrack& result, LoadProgress* progress = nullptr, Output output = Output::fileRate) noexcept;

/** Decodes the file with one format, whatever its extension. */
LoadFailure decodeAs (juce::AudioFormat& format, const juce::File& file, double hostRate,
                      DecodedTrack& result, LoadProgress* progress = nullptr, Output output = Output::fileRate) noexcept;
} // namespace TrackDecoder
