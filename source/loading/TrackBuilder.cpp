#include "loading/TrackBuilder.h"

#include "analysis/Loudness.h"
#include "analysis/TruePeak.h"
#include "decoding/FiniteSamples.h"
#include "decoding/RateConversion.h"
#include "decoding/StereoDownmix.h"
#include "decoding/TrackDecoder.h"
#include "track/Waveform.h"
#include "decoding/LoadProgress.h"

#include <new>
#include <optional>

namespace TrackBuilder
{
namespace
{
/** Makes playAudio `audio` at `rate`: the same storage when no conversion is needed, else
    the converted audio, after which `audio` is released so that one copy remains. */
LoadFailure convertInto (juce::AudioBuffer<float>& audio, double audioRate, double rate, LoadProgress* progress,
                         TrackSlot& track)
{
    if (RateConversion::isCopiedUnchanged (audioRate, rate))
    {
        track.playAudio = std::move (audio);
        return LoadFailure::none;
    }

    if (! RateConversion::convert (audio, audioRate, rate, track.playAudio, progress))
        return isLoadCancelled (progress) ? LoadFailure::cancelled : LoadFailure::tooLong;

    audio = juce::AudioBuffer<float>();
    return LoadFailure::none;
}

/** Notes the track's peak, which lets the engine render it without watching each sample.
    The decoder already refused samples out of range; a track that still holds one (a
    downmix or a conversion gone wrong) is refused here. */
LoadFailure notePeak (TrackSlot& track)
{
    track.samplePeak = FiniteSamples::peakMagnitude (track.playAudio);
    return FiniteSamples::isFinite (track.samplePeak) ? LoadFailure::none : LoadFailure::invalidSamples;
}

/** Measures what plays. `ownLoudness` is the file's own loudness when it differs from what
    plays (a multichannel file heard as its downmix); otherwise what plays is the file's own. */
LoadFailure measure (double rate, LoadProgress* progress, TrackSlot& track, std::optional<double> ownLoudness)
{
    const StopRequest shouldStop = [progress] { return isLoadCancelled (progress); };
    reportLoadProgress (progress, LoadProgress::Phase::measuring, 0.0);
    track.waveform = Waveform::computePeaks (track.playAudio);
    const auto figures = measureLoudness (track.playAudio, rate, {}, shouldStop);
    track.loudness = figures.integrated;
    track.momentaryMax = figures.momentaryMax;
    track.shortTermMax = figures.shortTermMax;
    track.loudnessRange = figures.loudnessRange;
    track.loudnessCurve = figures.shortTermCurve;
    track.fileLoudness = ownLoudness.value_or (figures.integrated);
    reportLoadProgress (progress, LoadProgress::Phase::measuring, 0.5);
    track.truePeak = measureTruePeak (track.playAudio, rate, shouldStop);

    if (isLoadCancelled (progress))
        return LoadFailure::cancelled;

    reportLoadProgress (progress, LoadProgress::Phase::measuring, 1.0);
    return LoadFailure::none;
}

LoadFailure buildOrThrow (juce::AudioFormatManager& formats, const juce::File& file, double rate,
                          LoadProgress* progress, TrackSlot& track)
{
    DecodedTrack decoded;
    // A file that plays as it is comes out of the decode already at `rate`; one of more
    // channels at its own rate, converted below once it is mixed down.
    const auto decodeFailure = TrackDecoder::decode (formats, file, rate, decoded, progress, TrackDecoder::Output::hostRate);

    if (decodeFailure != LoadFailure::none)
        return decodeFailure;

    // A multichannel file is measured as itself, then plays as its stereo downmix.
    std::optional<double> ownLoudness;

    if (decoded.audio.getNumChannels() > 2)
    {
        const StopRequest shouldStop = [progress] { return isLoadCancelled (progress); };
        ownLoudness = measureLoudness (decoded.audio, decoded.sampleRate, decoded.layout, shouldStop).integrated;
        decoded.audio = StereoDownmix::toStereo (decoded.audio, decoded.layout);
    }

    track.fileSampleRate = decoded.sampleRate;
    track.sourcePcmBits = decoded.pcmBits;
    track.shorterThanHeader = decoded.shorterThanHeader;
    track.name = file.getFileName();
    track.file = file;
    track.loaded = true;

    if (const auto failure = convertInto (decoded.audio, decoded.audioRate, rate, progress, track); failure != LoadFailure::none)
        return failure;

    if (const auto failure = notePeak (track); failure != LoadFailure::none)
        return failure;

    return measure (rate, progress, track, ownLoudness);
}

LoadFailure rebuildOrThrow (const TrackSlot& held, double heldRate, double rate, LoadProgress* progress,
                            TrackSlot& track)
{
    track.fileSampleRate = held.fileSampleRate;
    track.sourcePcmBits = held.sourcePcmBits;
    track.shorterThanHeader = held.shorterThanHeader;
    track.name = held.name;
    track.file = held.file;
    track.loaded = true;

    if (RateConversion::isCopiedUnchanged (heldRate, rate))
        track.playAudio.makeCopyOf (held.playAudio);
    else if (! RateConversion::convert (held.playAudio, heldRate, rate, track.playAudio, progress))
        return isLoadCancelled (progress) ? LoadFailure::cancelled : LoadFailure::tooLong;

    if (const auto failure = notePeak (track); failure != LoadFailure::none)
        return failure;

    // A downmixed multichannel track keeps the loudness its file was measured at.
    const auto heldOwn = held.fileLoudness.load();
    const auto heldPlayed = held.loudness.load();
    const auto ownLoudness = juce::exactlyEqual (heldOwn, heldPlayed) ? std::optional<double>() : std::optional<double> (heldOwn);
    return measure (rate, progress, track, ownLoudness);
}

template <typename Body>
LoadFailure guarded (TrackSlot& track, Body&& body) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    auto failure = LoadFailure::notAudio;

    try
    {
        failure = body();
    }
    catch (const std::bad_alloc&)
    {
        failure = LoadFailure::outOfMemory;
    }
    catch (...)
    {
        failure = LoadFailure::notAudio;
    }

    if (failure != LoadFailure::none)
        track.clear();

    return failure;
}
} // namespace

LoadFailure build (juce::AudioFormatManager& formats, const juce::File& file, double rate,
                   LoadProgress* progress, TrackSlot& track) noexcept
{
    return guarded (track, [&] { return buildOrThrow (formats, file, rate, progress, track); });
}

LoadFailure rebuild (const TrackSlot& held, double heldRate, double rate, LoadProgress* progress,
                     TrackSlot& track) noexcept
{
    return guarded (track, [&] { return rebuildOrThrow (held, heldRate, rate, progress, track); });
}
} // namespace TrackBuilder
