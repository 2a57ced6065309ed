#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** The file formats tracks are read from, in the order a file is offered to them. */
namespace TrackFormats
{
/** Registers WAV (the default), AIFF, FLAC, Ogg Vorbis and the platform's MP3 reader. */
void registerAll (juce::AudioFormatManager& formats);

/** The file patterns of every format registerAll adds ("*.wav;*.aiff;..."), for the file
    choosers, so that they list every file the loader reads and no other. */
juce::String fileWildcards();
} // namespace TrackFormats
