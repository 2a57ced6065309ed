#include "loading/TrackBuilder.h"

#include "analysis/Loudness.h"
#include "analysis/TruePeak.h"
#include "engine/FiniteSamples.h"
#include "engine/RateConversion.h"
#include "engine/StereoDownmix.h"
#include "engine/TrackDecoder.h"
#include "engine/Waveform.h"
#include "loading/LoadProgress.h"

#include <new>

namespace TrackBuilder
{
namespace
{
LoadFailure buildOrThrow (juce::AudioFormatManager& formats, const juce::File& file, double rate,
                          LoadProgress* progress, TrackSlot& track)
{
    DecodedTrack decoded;
    const auto decodeFailure = TrackDecoder::decode (formats, file, rate, decoded, progress);

    if (decodeFailure != LoadFailure::none)
        return decodeFailure;

    const StopRequest shouldStop = [progress] { return isLoadCancelled (progress); };

    // A multichannel file is measured as itself, then plays as its stereo downmix.
    const auto multichannel = decoded.audio.getNumChannels() > 2;

    if (multichannel)
    {
        track.fileLoudness = measureLoudness (decoded.audio, decoded.sampleRate, decoded.layout, shouldStop).integrated;
        decoded.audio = StereoDownmix::toStereo (decoded.audio, decoded.layout);
    }

    track.fileAudio = std::move (decoded.audio);
    track.fileSampleRate = decoded.sampleRate;
    track.name = file.getFileName();
    track.file = file;
    track.loaded = true;

    if (! convertToRate (track, rate, progress))
        return isLoadCancelled (progress) ? LoadFailure::cancelled : LoadFailure::tooLong;

    // Finite samples far beyond full scale can still overflow in the interpolation.
    if (! FiniteSamples::allFinite (track.playAudio))
        return LoadFailure::invalidSamples;

    reportLoadProgress (progress, LoadProgress::Phase::measuring, 0.0);
    track.waveform = Waveform::computePeaks (track.playAudio);
    const auto figures = measureLoudness (track.playAudio, rate, {}, shouldStop);
    track.loudness = figures.integrated;
    track.momentaryMax = figures.momentaryMax;
    track.shortTermMax = figures.shortTermMax;
    track.loudnessRange = figures.loudnessRange;
    track.loudnessCurve = figures.shortTermCurve;

    if (! multichannel)
        track.fileLoudness = figures.integrated;

    reportLoadProgress (progress, LoadProgress::Phase::measuring, 0.5);
    track.truePeak = measureTruePeak (track.playAudio, rate, shouldStop);

    if (isLoadCancelled (progress))
        return LoadFailure::cancelled;

    reportLoadProgress (progress, LoadProgress::Phase::measuring, 1.0);
    return LoadFailure::none;
}
} // namespace

LoadFailure build (juce::AudioFormatManager& formats, const juce::File& file, double rate,
                   LoadProgress* progress, TrackSlot& track) noexcept
{
    const juce::ScopedNoDenormals noDenormals;
    auto failure = LoadFailure::notAudio;

    try
    {
        failure = buildOrThrow (formats, file, rate, progress, track);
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

bool convertToRate (TrackSlot& track, double rate, LoadProgress* progress)
{
    if (RateConversion::isCopiedUnchanged (track.fileSampleRate, rate))
    {
        track.playAudio = juce::AudioBuffer<float>();

        if (track.fileAudio.getNumChannels() > 0)
            track.playAudio = juce::AudioBuffer<float> (track.fileAudio.getArrayOfWritePointers(),
                                                        track.fileAudio.getNumChannels(),
                                                        track.fileAudio.getNumSamples());

        return true;
    }

    return RateConversion::convert (track.fileAudio, track.fileSampleRate, rate, track.playAudio, progress);
}
} // namespace TrackBuilder
