/*
 * Decodes a whole file with the formats TrackFormats registers into one planar float buffer, then
 * feeds libebur128 in interleaved blocks and reads back its integrated loudness and the largest
 * true peak across channels. A file no reader accepts, or a meter that fails to start, gives
 * default figures with measured left false.
 */
#include "ReferenceMeter.h"

#include "decoding/TrackFormats.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <ebur128.h>

#include <algorithm>
#include <memory>
#include <vector>

ReferenceFigures decodeAndMeasureWithReference (const juce::File& file)
{
    juce::AudioFormatManager formats;
    TrackFormats::registerAll (formats);
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return {};

    const auto channels = (int) reader->numChannels;
    const auto length = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> audio (channels, length);
    reader->read (audio.getArrayOfWritePointers(), channels, 0, length);

    auto* state = ebur128_init ((unsigned int) channels, (unsigned long) reader->sampleRate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);

    if (state == nullptr)
        return {};

    // Fed in chunks, so the reference holds no second full copy of the audio.
    constexpr int chunk = 4096;
    std::vector<float> interleaved ((size_t) (chunk * channels));

    for (int offset = 0; offset < length; offset += chunk)
    {
        // The last block is short: 10000 frames give blocks of 4096, 4096 and 1808, and only count
        // frames of the scratch buffer are passed on.
        const auto count = std::min (chunk, length - offset);

        for (int i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                interleaved[(size_t) (i * channels + c)] = audio.getSample (c, offset + i);

        ebur128_add_frames_float (state, interleaved.data(), (size_t) count);
    }

    ReferenceFigures figures;
    figures.measured = true;
    ebur128_loudness_global (state, &figures.loudness);

    for (int c = 0; c < channels; ++c)
    {
        double peak = 0.0;
        ebur128_true_peak (state, (unsigned int) c, &peak);
        // Starting from 0, so the figure is the largest linear peak over all channels.
        figures.truePeak = std::max (figures.truePeak, peak);
    }

    ebur128_destroy (&state);
    return figures;
}
