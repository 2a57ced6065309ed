/*
 * Checks each file before the processor sees it, so every refusal gets a plain reason. The file is
 * then loaded through the processor's own loadTrack, and the TrackSummary it reports is kept. Both
 * loaders run probe first. measureAlone also prepares the processor at the chosen rate and empties
 * slot 0 before and after the load.
 */
#include "cli/TrackFiles.h"

#include "cli/Arguments.h"
#include "engine/QuenlarAudioProcessor.h"

#include <memory>

namespace TrackFiles
{
namespace
{
// The block size given to prepareToPlay.
constexpr int blockSize = 512;

const char* const notLoadable = "could not be loaded: too long for the engine, or not enough memory";
} // namespace

Probe probe (QuenlarAudioProcessor& processor, const juce::File& file)
{
    Probe result;

    // The checks run in order: folder, missing file, unreadable file. Only the first that applies
    // is reported.
    if (file.isDirectory())
        result.failure = "is a folder, not a file";
    else if (! file.existsAsFile())
        result.failure = "no such file";
    else if (! juce::FileInputStream (file).openedOk())
        result.failure = "cannot be opened for reading";

    if (result.failure.isNotEmpty())
        return result;

    // The reader is owned here and released on return. It is only asked for its channels, length
    // and rate.
    const std::unique_ptr<juce::AudioFormatReader> reader (processor.getFormatManager().createReaderFor (file));

    if (reader == nullptr)
        result.failure = "not audio in a format Quenlar reads (WAV, AIFF, FLAC, Ogg Vorbis, MP3)";
    else if (reader->numChannels == 0 || reader->lengthInSamples <= 0 || ! (reader->sampleRate > 0.0))
        result.failure = "holds no audio";
    else
        result.sampleRate = reader->sampleRate;

    return result;
}

Loaded loadIntoSlot (QuenlarAudioProcessor& processor, int slot, const juce::String& given)
{
    Loaded loaded;
    loaded.given = given;

    const auto file = Arguments::fileFromOperand (given);
    const auto checked = probe (processor, file);

    if (checked.failure.isNotEmpty())
        loaded.failure = checked.failure;
    else if (! processor.loadTrack (slot, file))
        loaded.failure = notLoadable;
    else
        loaded.summary = processor.getTrackSummary (slot);

    return loaded;
}

Loaded measureAlone (QuenlarAudioProcessor& processor, const juce::String& given, double hostRate)
{
    Loaded loaded;
    loaded.given = given;

    const auto file = Arguments::fileFromOperand (given);
    const auto checked = probe (processor, file);

    if (checked.failure.isNotEmpty())
    {
        loaded.failure = checked.failure;
        return loaded;
    }

    // Emptied first, so that a change of rate has no previous track to convert again.
    processor.removeTrack (0);
    // For example, a 44100 Hz file measured without --host-rate is prepared at 44100.
    processor.prepareToPlay (hostRate > 0.0 ? hostRate : checked.sampleRate, blockSize);

    if (processor.loadTrack (0, file))
        loaded.summary = processor.getTrackSummary (0);
    else
        loaded.failure = notLoadable;

    // Emptied again so the next file given to this processor starts with no track.
    processor.removeTrack (0);
    return loaded;
}
} // namespace TrackFiles
