#include "engine/FiniteSamples.h"
#include "engine/TrackDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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

/** Every offered format but MP3: the framework's MP3 decoder writes past the end of its
    intensity-stereo buffer on crafted frames (a sample index of 576 into 576-sample rows,
    in doIStereo), which this fuzzer finds within seconds and which would stop every run. */
std::vector<std::unique_ptr<juce::AudioFormat>> offeredFormats()
{
    std::vector<std::unique_ptr<juce::AudioFormat>> formats;
    formats.push_back (std::make_unique<juce::WavAudioFormat>());
    formats.push_back (std::make_unique<juce::AiffAudioFormat>());
    formats.push_back (std::make_unique<juce::FlacAudioFormat>());
    formats.push_back (std::make_unique<juce::OggVorbisAudioFormat>());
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

    for (const auto& format : formats)
    {
        DecodedTrack track;
        const auto failure = TrackDecoder::decodeAs (*format, scratch.file, 48000.0, track);
        const auto channels = track.audio.getNumChannels();
        const auto length = track.audio.getNumSamples();

        if (failure != LoadFailure::none)
        {
            if (channels != 0 || length != 0)
                __builtin_trap();

            continue;
        }

        if (channels < 1 || channels > 2 || length <= 0 || ! (track.sampleRate > 0.0) || ! FiniteSamples::allFinite (track.audio))
            __builtin_trap();
    }

    return 0;
}
