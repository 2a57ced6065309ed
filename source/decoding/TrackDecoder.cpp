#include "decoding/TrackDecoder.h"

#include "decoding/DecodedBlocks.h"
#include "decoding/FiniteSamples.h"
#include "decoding/HeaderScreen.h"
#include "decoding/MemoryAdmission.h"
#include "decoding/PcmLayout.h"
#include "decoding/RateConversion.h"
#include "decoding/RateConverter.h"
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

/** What a decode makes of the file's frames: how many channels it keeps, and the rate it
    keeps them at (the file's own, or the host's when it converts them as they decode). */
struct Target
{
    int channels = 0;
    double fileRate = 0.0;
    double audioRate = 0.0;
    double hostRate = 0.0;

    bool converts() const { return ! juce::exactlyEqual (fileRate, audioRate); }

    LoadProgress::Phase phase() const { return converts() ? LoadProgress::Phase::converting : LoadProgress::Phase::decoding; }
};

/** The most memory a load of `length` frames holds at once: what plays (or the decoded
    file, when that is longer), and for a file of more than two channels the whole file
    beside its stereo downmix. */
int64_t loadBytes (const Target& target, int64_t length)
{
    const auto played = std::max (length, RateConversion::convertedLength ((int) length, target.fileRate, target.hostRate));
    const auto frames = target.channels <= 2 ? target.channels * played : target.channels * length + 2 * played;
    return frames * (int64_t) sizeof (float);
}

/** Reads `count` frames from `start` into the step's storage. */
bool readStep (juce::AudioFormatReader& reader, juce::AudioBuffer<float>& step, int64_t start, int count)
{
    step.setSize (step.getNumChannels(), count, false, false, true);
    return reader.read (step.getArrayOfWritePointers(), step.getNumChannels(), start, count);
}

/** Converts the file's frames step by step straight into `audio`, made the converted length
    beforehand. */
LoadFailure readPcmConverting (juce::AudioFormatReader& reader, int64_t length, const Target& target,
                               juce::AudioBuffer<float>& audio, LoadProgress* progress)
{
    audio.setSize (target.channels, (int) RateConversion::convertedLength ((int) length, target.fileRate, target.audioRate));
    BufferSink sink (audio);
    RateConverter converter (target.fileRate, target.audioRate, target.channels, sink);
    juce::AudioBuffer<float> step (target.channels, TrackDecoder::decodeStep);

    if (! converter.isReady())
        return LoadFailure::tooLong;

    for (int64_t done = 0; done < length;)
    {
        if (isLoadCancelled (progress))
            return LoadFailure::cancelled;

        const auto count = (int) std::min<int64_t> (TrackDecoder::decodeStep, length - done);
        readStep (reader, step, done, count);

        // Checked before the filter, which would spread one bad sample over many, and
        // overflow on samples near the float range.
        if (! FiniteSamples::allWithinFileRange (step))
            return LoadFailure::invalidSamples;

        if (! converter.append (step.getArrayOfReadPointers(), count))
            return LoadFailure::outOfMemory;

        done += count;
        reportLoadProgress (progress, target.phase(), (double) done / (double) length);
    }

    if (! converter.finish())
        return LoadFailure::tooLong;

    // The few samples short of the rounded-up length stay silent.
    audio.clear (sink.getNumWritten(), audio.getNumSamples() - sink.getNumWritten());
    return LoadFailure::none;
}

/** An uncompressed file: its length is cut to the whole frames present after the data
    offset, and the frame must fit the readers' copy buffer. */
LoadFailure readPcm (juce::AudioFormat& format, const juce::File& file, juce::AudioFormatReader& reader,
                     WatchedStream& stream, const Target& target, juce::AudioBuffer<float>& audio,
                     LoadProgress* progress, bool& shorterThanHeader)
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
    shorterThanHeader = framesPresent < reader.lengthInSamples;

    if (length <= 0)
        return LoadFailure::notAudio;

    if (! fitsAtHostRate (length, reader.sampleRate, target.hostRate))
        return LoadFailure::tooLong;

    if (! MemoryAdmission::admits (loadBytes (target, length)))
        return LoadFailure::outOfMemory;

    if (target.converts())
        return readPcmConverting (reader, length, target, audio, progress);

    // Read straight into the track's own storage, in steps, so that a load can be followed
    // and called off.
    const auto channels = target.channels;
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
    crafted header can set far beyond the data. Decoding goes in steps into blocks that grow
    with them, and ends with the step in which the decoder ran out of bytes (or which the
    reader reports as failed); the silence its reader gave after that is dropped. Once the
    length is known, the blocks move into the track's one buffer. */
LoadFailure readCompressed (juce::AudioFormatReader& reader, WatchedStream& stream, const Target& target,
                            juce::AudioBuffer<float>& audio, LoadProgress* progress, bool& shorterThanHeader)
{
    const auto claimed = (int64_t) reader.lengthInSamples;

    if (claimed <= 0)
        return LoadFailure::notAudio;

    // A claim beyond a buffer's reach is refused before decoding, true or not.
    if (! RateConversion::fitsBuffer (claimed))
        return LoadFailure::tooLong;

    // Readers look at the end while they are made; only one whose decoder was left there
    // (a damaged header can send it past all the audio) has nothing more to decode.
    if (stream.getPosition() < stream.getTotalLength())
        stream.forgetRequestsPastEnd();

    const auto limit = std::min<int64_t> (claimed, stream.getTotalLength() * TrackDecoder::maxFramesPerCompressedByte);

    if (! MemoryAdmission::admits (loadBytes (target, limit)))
        return LoadFailure::outOfMemory;

    const auto channels = target.channels;
    DecodedBlocks blocks (channels);
    std::unique_ptr<RateConverter> converter;

    if (target.converts())
    {
        converter = std::make_unique<RateConverter> (target.fileRate, target.audioRate, channels, blocks);

        if (! converter->isReady())
            return LoadFailure::tooLong;
    }

    FrameSink& sink = converter != nullptr ? static_cast<FrameSink&> (*converter) : blocks;
    juce::AudioBuffer<float> step (channels, TrackDecoder::decodeStep);
    int64_t decoded = 0;

    while (decoded < limit)
    {
        if (isLoadCancelled (progress))
            return LoadFailure::cancelled;

        const auto count = (int) std::min<int64_t> (TrackDecoder::decodeStep, limit - decoded);
        const auto delivered = readStep (reader, step, decoded, count);
        const auto stepStart = decoded;
        decoded += count;
        reportLoadProgress (progress, target.phase(), (double) decoded / (double) limit);
        const auto last = ! delivered || stream.wasAskedPastEnd();

        // Readers ask past the end on their last step of a true length too; only a length
        // that claims more than that step has silence of theirs to drop.
        if (last && decoded < claimed)
            while (decoded > stepStart && isSilentFrame (step, (int) (decoded - stepStart) - 1))
                --decoded;

        const juce::AudioBuffer<float> kept (step.getArrayOfWritePointers(), channels, (int) (decoded - stepStart));

        // Checked before the filter, as above.
        if (converter != nullptr && ! FiniteSamples::allWithinFileRange (kept))
            return LoadFailure::invalidSamples;

        if (! sink.append (kept.getArrayOfReadPointers(), kept.getNumSamples()))
            return LoadFailure::outOfMemory;

        if (last)
            break;
    }

    if (decoded <= 0)
        return LoadFailure::notAudio;

    if (! fitsAtHostRate (decoded, reader.sampleRate, target.hostRate))
        return LoadFailure::tooLong;

    if (converter != nullptr && ! converter->finish())
        return LoadFailure::tooLong;

    // A true length decodes whole (see above), so anything less is the file's end missing.
    shorterThanHeader = decoded < claimed;
    const auto length = RateConversion::convertedLength ((int) decoded, target.fileRate, target.audioRate);
    blocks.moveInto (audio, (int) length);
    return LoadFailure::none;
}

Attempt attempt (juce::AudioFormat& format, const juce::File& file, double hostRate, DecodedTrack& result,
                 LoadProgress* progress, TrackDecoder::Output output)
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

    if (rate < TrackDecoder::lowestFileRate)
        return decided (LoadFailure::unsupported);

    if (reader->numChannels > (unsigned int) TrackDecoder::maxChannels)
        return decided (LoadFailure::tooManyChannels);

    if (reader->bitsPerSample > TrackDecoder::maxBitsPerSample)
        return decided (LoadFailure::unsupported);

    const auto channels = reader->numChannels <= (unsigned int) TrackDecoder::maxDecodedChannels ? (int) reader->numChannels : 2;

    // A WAV file may wrap a compressed stream, which the framework reads with that
    // format's reader: the reader, not the format, tells how the samples are stored.
    const auto isPcm = ! format.isCompressed() && reader->getFormatName() == format.getFormatName();
    const auto converts = output == TrackDecoder::Output::hostRate && channels <= 2 && ! RateConversion::isCopiedUnchanged (rate, hostRate);
    const Target target{channels, rate, converts ? hostRate : rate, hostRate};
    juce::AudioBuffer<float> audio;
    auto shorterThanHeader = false;
    const auto outcome = isPcm ? readPcm (format, file, *reader, *stream, target, audio, progress, shorterThanHeader)
                               : readCompressed (*reader, *stream, target, audio, progress, shorterThanHeader);

    if (outcome != LoadFailure::none)
        return decided (outcome);

    // Converted audio was checked as it went in; the filter may ring a little past the
    // file's range, but only that far.
    if (target.converts() ? ! FiniteSamples::allFinite (audio) : ! FiniteSamples::allWithinFileRange (audio))
        return decided (LoadFailure::invalidSamples);

    const auto layout = reader->getChannelLayout();
    result.layout = layout.size() == channels ? layout : juce::AudioChannelSet::canonicalChannelSet (channels);
    result.audio = std::move (audio);
    result.sampleRate = rate;
    result.audioRate = target.audioRate;
    result.pcmBits = isPcm && ! reader->usesFloatingPointData ? (int) reader->bitsPerSample : 0;
    result.shorterThanHeader = shorterThanHeader;
    return decided (LoadFailure::none);
}

Attempt guardedAttempt (juce::AudioFormat& format, const juce::File& file, double hostRate, DecodedTrack& result,
                        LoadProgress* progress, TrackDecoder::Output output) noexcept
{
    try
    {
        return attempt (format, file, hostRate, result, progress, output);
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
                    DecodedTrack& result, LoadProgress* progress, Output output) noexcept
{
    if (! file.existsAsFile())
        return LoadFailure::notAudio;

    for (int i = 0; i < formats.getNumKnownFormats(); ++i)
    {
        auto& format = *formats.getKnownFormat (i);

        if (! format.canHandleFile (file))
            continue;

        // The first format that makes a reader decides, as the format manager does.
        const auto outcome = guardedAttempt (format, file, hostRate, result, progress, output);

        if (outcome.readerMade)
            return outcome.failure;
    }

    return LoadFailure::notAudio;
}

LoadFailure decodeAs (juce::AudioFormat& format, const juce::File& file, double hostRate, DecodedTrack& result,
                      LoadProgress* progress, Output output) noexcept
{
    if (! file.existsAsFile())
        return LoadFailure::notAudio;

    return guardedAttempt (format, file, hostRate, result, progress, output).failure;
}
} // namespace TrackDecoder
