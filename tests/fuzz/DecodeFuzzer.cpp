#include "decoding/FiniteSamples.h"
#include "decoding/RateConversion.h"
#include "decoding/TrackDecoder.h"
#include "decoding/TrackFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace
{
/** The track decoder reads files by name, as loading does, so every input becomes the
    contents of one scratch file, removed when the program ends. */
struct ScratchFile
{
    juce::File file = juce::File::createTempFile (".fuzz");
    ~ScratchFile() { file.deleteFile(); }
};

/** Decodes of at most this many frames are also converted as they decode, which is as far
    as the conversion's cost lets every input go through it. */
constexpr int maxConvertedFrames = 1 << 17;

/** Decodes the file again as the loader does, converted to another rate as it decodes: it
    must give what the first decode gave at that rate, finite, of the converted length. */
void decodeConverting (juce::AudioFormat& format, const juce::File& file, const DecodedTrack& first)
{
    const auto hostRate = RateConversion::isCopiedUnchanged (first.sampleRate, 44100.0) ? 48000.0 : 44100.0;
    const auto channels = first.audio.getNumChannels();
    const auto converts = channels <= 2;
    DecodedTrack track;

    if (TrackDecoder::decodeAs (format, file, hostRate, track, nullptr, TrackDecoder::Output::hostRate) != LoadFailure::none)
        __builtin_trap();

    const auto length = converts ? RateConversion::convertedLength (first.audio.getNumSamples(), first.sampleRate, hostRate)
                                 : (int64_t) first.audio.getNumSamples();

    if (track.audio.getNumChannels() != channels || track.audio.getNumSamples() != length || ! juce::exactlyEqual (track.audioRate, converts ? hostRate : first.sampleRate) || ! FiniteSamples::allFinite (track.audio))
        __builtin_trap();
}

/** The formats tracks are loaded with, MP3 included. */
std::unique_ptr<juce::AudioFormatManager> offeredFormats()
{
    auto formats = std::make_unique<juce::AudioFormatManager>();
    TrackFormats::registerAll (*formats);
    return formats;
}
} // namespace

// Any bytes at all may arrive under any of the offered extensions, so every format's decode
// must end, stay within its memory, and either refuse or give a track the engine can hold.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static const ScratchFile scratch;
    static const auto formats = offeredFormats();

    if (! scratch.file.replaceWithData (data, size))
        __builtin_trap();

    for (int i = 0; i < formats->getNumKnownFormats(); ++i)
    {
        auto& format = *formats->getKnownFormat (i);
        DecodedTrack track;
        const auto failure = TrackDecoder::decodeAs (format, scratch.file, 48000.0, track);
        const auto channels = track.audio.getNumChannels();
        const auto length = track.audio.getNumSamples();

        if (failure != LoadFailure::none)
        {
            if (channels != 0 || length != 0)
                __builtin_trap();

            continue;
        }

        // A file of up to maxDecodedChannels is decoded whole (the loader mixes it down),
        // with a layout naming each channel; a wider one gives its first two.
        if (channels < 1 || channels > TrackDecoder::maxDecodedChannels || track.layout.size() != channels
            || length <= 0 || ! (track.sampleRate > 0.0) || ! FiniteSamples::allFinite (track.audio))
            __builtin_trap();

        if (length <= maxConvertedFrames)
            decodeConverting (format, scratch.file, track);
    }

    return 0;
}
