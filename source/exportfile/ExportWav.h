#pragma once

#include "exportfile/ExportAudio.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace SealedName
{
struct SealKey;
}

/** The exported file itself: a 24-bit WAV at the rate it was played at, with the track's
    original name stored beside the audio. */
namespace ExportWav
{
/** Writes one exported file; the name is stored zero-padded to nameFieldBytes (see
    ExportWavLayout::makeNameChunk). With a seal the name is stored sealed under it instead,
    bound to the file's letter and audio (SealedName::makeBoundChunk), beside a name chunk
    that holds only zeros, so that readers that know no seal reveal nothing. Throws nothing. */
[[nodiscard]] ExportWavResult write (const ExportAudio& audio,
                                     double hostSampleRate,
                                     const juce::File& file,
                                     const juce::String& originalName,
                                     size_t nameFieldBytes = 0,
                                     const SealedName::SealKey* seal = nullptr,
                                     const juce::String& letter = {});

/** The original name an exported file stores, read with the formats given; empty when it
    stores none. */
juce::String readStoredName (juce::AudioFormatManager& formatManager, const juce::File& file);
} // namespace ExportWav
