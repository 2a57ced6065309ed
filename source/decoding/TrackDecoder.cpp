#include "decoding/TrackDecoder.h"

#include "decoding/FiniteSamples.h"
#include "decoding/HeaderScreen.h"
#include "decoding/PcmLayout.h"
#include "decoding/RateConversion.h"
#include "decoding/LoadProgress.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace
{
/** The file's stream as the reader sees it. It notes when the reader asks for bytes past
    the end: the compressed formats' decoders do that only once everything they were given
    is decoded, and from then on their readers give silence for every sample asked for. */
class WatchedStream final : public juce::InputStream
{
public:
    explicit WatchedStream (std::unique_ptr<juce::InputStream> sourceToUse)
        : source (std::move (sourceToUse))
        , totalLength (source->getTotalLength())
    {
    }

    /** Forgets the requests made so far (a reader looks at the end while it is made). */
    void forgetRequestsPastEnd() { askedPastEnd = false; }
    bool wasAskedPastEnd() const { return askedPastEnd; }

    juce::int64 getTotalLength() override { return totalLength; }
    juce::int64 getPosition() override { return source->getPosition(); }
    bool setPosition (juce::int64 newPosition) override { return source->setPosition (newPosition); }

    bool isExhausted() override
    {
        const auto exhausted = source->isExhausted();
        askedPastEnd = askedPastEnd || exhausted;
        return exhausted;
    }

    int read (void* destBuffer, int maxBytesToRead) override
    {
        const auto bytesRead = source->read (destBuffer, maxBytesToRead);
        askedPastEnd = askedPastEnd || (maxBytesToRead > 0 && bytesRead <= 0);
        return bytesRead;
    }

private:
    std::unique_ptr<juce::InputStream> source;
    juce::int64 totalLength;
    bool askedPastEnd = false;
};

struct Attempt
{
    bool readerMade = false;
    LoadFailure failure = LoadFailure::notAudio;
};

bool isPcmDepth (const PcmLayout& layout)
{
    // The readers convert only these depths; others (and float at anything but 32 bits)
    // come out as silence or as integers taken for floats.
    if (layout.floatingPoint)
        return layout.bitsPerSample == 32;

    return layout.bitsPerSample == 8 || layout.bitsPerSample == 16 || layout.bitsPerSample == 24 || layout.bitsPerSample == 32;
}

bool fitsAtHostRate (int64_t length, double fileRate, double hostRate)
{
    return RateConversion::fitsBuffer (length) && RateConversion::fitsBuffer (RateConversion::convertedLength ((int) length, fileRate, hostRate));
}

bool isSilentFrame (const juce::AudioBuffer<float>& audio, int index)
{
    for (int channel = 0; channel < audio.getNumChannels(); ++channel)
        if (! juce::exactlyEqual (audio.getSample (channel, index), 0.0f))
            return false;

    return true;
}

/** An uncompressed file: its length is cut to the whole frames present after the data
    offset, and the frame must fit the readers' copy buffer. */
LoadFailure readPcm (juce::AudioFormat& format, const juce::File& file, juce::AudioFormatReader& reader,
                     WatchedStream& stream, int channels, double hostRate, juce::AudioBuffer<float>& audio,
                     LoadProgress* progress)
{
    const auto layout = PcmLayout::find (format, file);

    if (! layout.has_value() || ! layout->matches (reader))
        return LoadFailure::notAudio;

    if (layout->frameBytes <= 0 || layout->frameBytes > TrackDecoder::maxFrameBytes || ! isPcmDepth (*layout))
        return LoadFailure::unsupported;

    if (layout->dataStart < 0 || layout->dataStart > stream.getTotalLength())
        return LoadFailure::notAudio;

    const auto framesPresent = (stream.getTotalLength() - layout->dataStart) / layout->frameBytes;
    const auto length = std::min<int64_t> (reader.lengthInSamples, framesPresent);

    if (length <= 0)
        return LoadFailure::notAudio;

    if (! fitsAtHostRate (length, reader.sampleRate, hostRate))
        return LoadFailure::tooLong;

    // Read straight into the track's own storage, in steps, so that a load can be followed
    // and called off.
    audio.setSize (channels, (int) length);

    for (int64_t done = 0; done < length;)
    {
        if (isLoadCancelled (progress))
            return LoadFailure::cancelled;

        const auto count = (int) std::min<int64_t> (TrackDecoder::decodeStep, length - done);
        float* destinations[TrackDecoder::maxDecodedChannels]{};

        for (int c = 0; c < channels; ++c)
            destinations[c] = audio.getWritePointer (c, (int) done);

        reader.read (destinations, channels, done, count);
        done += count;
        reportLoadProgress (progress, LoadProgress::Phase::decoding, (double) done / (double) length);
    }

    return LoadFailure::none;
}

/** A compressed file: its header's length is an upper bound only, which a damaged or
    crafted header can set far beyond the data. Decoding goes in steps into storage that
    grows with them, and ends with the step in which the decoder ran out of bytes (or which
    the reader reports as failed); the silence its reader gave after that is dropped. */
LoadFailure readCompressed (juce::AudioFormatReader& reader, WatchedStream& stream, int channels, double hostRate,
                            juce::AudioBuffer<float>& audio, LoadProgress* progress)
{
    const auto claimed = (int64_t) reader.lengthInSamples;

    if (claimed <= 0)
        return LoadFailure::notAudio;

    // A claim beyond a buffer's reach is refused before decoding, true or not.
    if (! RateConversion::fitsBuffer (claimed))
        return LoadFailure::tooLong;

    int64_t decoded = 0;
    int64_t capacity = 0;

    // Readers look at the end while they are made; only one whose decoder was left there
    // (a damaged header can send it past all the audio) has nothing more to decode.
    if (stream.getPosition() < stream.getTotalLength())
        stream.forgetRequestsPastEnd();

    const auto limit = std::min<int64_t> (claimed, stream.getTotalLength() * TrackDecoder::maxFramesPerCompressedByte);

    while (decoded < limit)
    {
        if (isLoadCancelled (progress))
            return LoadFailure::cancelled;

        const auto count = (int) std::min<int64_t> (TrackDecoder::decodeStep, limit - decoded);

        if (decoded + count > capacity)
        {
            capacity = std::min (limit, std::max (decoded + count, capacity * 2));
            audio.setSize (channels, (int) capacity, true, false, false);
        }

        float* destinations[TrackDecoder::maxDecodedChannels]{};

        for (int c = 0; c < channels; ++c)
            destinations[c] = audio.getWritePointer (c, (int) decoded);

        const auto delivered = reader.read (destinations, channels, decoded, count);
        const auto stepStart = decoded;
        decoded += count;
        reportLoadProgress (progress, LoadProgress::Phase::decoding, (double) decoded / (double) limit);

        if (! delivered || stream.wasAskedPastEnd())
        {
            // Readers ask past the end on their last step of a true length too; only a
            // length that claims more than that step has silence of theirs to drop.
            if (decoded < claimed)
                while (decoded > stepStart && isSilentFrame (audio, (int) decoded - 1))
                    --decoded;

            break;
        }
    }

    if (decoded <= 0)
        return LoadFailure::notAudio;

    if (! fitsAtHostRate (decoded, reader.sampleRate, hostRate))
        return LoadFailure::tooLong;

    audio.setSize (channels, (int) decoded, true, false, false);
    return LoadFailure::none;
}

Attempt attempt (juce::AudioFormat& format, const juce::File& file, double hostRate, DecodedTrack& result,
                 LoadProgress* progress)
{
    auto fileStream = file.createInputStream();

    if (fileStream == nullptr)
        return {};

    if (! format.isCompressed())
    {
        if (const auto refused = HeaderScreen::screen (*fileStream); refused != LoadFailure::none)
            return {true, refused};

        fileStream->setPosition (0);
    }

    auto* stream = new WatchedStream (std::move (fileStream));
    const std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (stream, true));

    if (reader == nullptr)
        return {};

    const auto decided = [] (LoadFailure failure)
    { return Attempt{true, failure}; };
    const auto rate = reader->sampleRate;

    if (reader->numChannels == 0 || ! (rate > 0.0) || ! std::isfinite (rate))
        return decided (LoadFailure::notAudio);

    if (reader->numChannels > (unsigned int) TrackDecoder::maxChannels)
        return decided (LoadFailure::tooManyChannels);

    if (reader->bitsPerSample > TrackDecoder::maxBitsPerSample)
        return decided (LoadFailure::unsupported);

    const auto channels = reader->numChannels <= (unsigned int) TrackDecoder::maxDecodedChannels ? (int) reader->numChannels : 2;

    // A WAV file may wrap a compressed stream, which the framework reads with that
    // format's reader: the reader, not the format, tells how the samples are stored.
    const auto isPcm = ! format.isCompressed() && reader->getFormatName() == format.getFormatName();
    juce::AudioBuffer<float> audio;
    const auto outcome = isPcm ? readPcm (format, file, *reader, *stream, channels, hostRate, audio, progress)
                               : readCompressed (*reader, *stream, channels, hostRate, audio, progress);

    if (outcome != LoadFailure::none)
        return decided (outcome);

    if (! FiniteSamples::allFinite (audio))
        return decided (LoadFailure::invalidSamples);

    const auto layout = reader->getChannelLayout();
    result.layout = layout.size() == channels ? layout : juce::AudioChannelSet::canonicalChannelSet (channels);
    result.audio = std::move (audio);
    result.sampleRate = rate;
    result.pcmBits = isPcm && ! reader->usesFloatingPointData ? (int) reader->bitsPerSample : 0;
    return decided (LoadFailure::none);
}

Attempt guardedAttempt (juce::AudioFormat& format, const juce::File& file, double hostRate, DecodedTrack& result,
                        LoadProgress* progress) noexcept
{
    try
    {
        return attempt (format, file, hostRate, result, progress);
    }
    catch (const std::bad_alloc&)
    {
        return {true, LoadFailure::outOfMemory};
    }
    catch (...)
    {
        return {true, LoadFailure::notAudio};
    }
}
} // namespace

namespace TrackDecoder
{
LoadFailure decode (juce::AudioFormatManager& formats, const juce::File& file, double hostRate,
                    DecodedTrack& result, LoadProgress* progress) noexcept
{
    if (! file.existsAsFile())
        return LoadFailure::notAudio;

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto& format = *formats.getKnownFormat (i);

        if (! format.canHandleFile (file))
            continue;

        // The first format that makes a reader decides, as the format manager does.
        const auto outcome = guardedAttempt (format, file, hostRate, result, progress);

        if (outcome.readerMade)
            return outcome.failure;
    }

    return LoadFailure::notAudio;
}

LoadFailure decodeAs (juce::AudioFormat& format, const juce::File& file, double hostRate, DecodedTrack& result,
                      LoadProgress* progress) noexcept
{
    if (! file.existsAsFile())
        return LoadFailure::notAudio;

    return guardedAttempt (format, file, hostRate, result, progress).failure;
}
} // namespace TrackDecoder
