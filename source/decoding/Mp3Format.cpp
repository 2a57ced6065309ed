#include "decoding/Mp3Format.h"

#include <mpg123.h>

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace
{
const char* const mp3FormatName = "MP3 file";

/** Frames decoded per call into the interleaved scratch buffer. */
constexpr int scratchFrames = 4096;

/** libmpg123 reads and seeks through these, on the reader's own stream. */
mpg123_ssize_t readFromStream (void* handle, void* buffer, size_t bytes)
{
    auto& stream = *static_cast<juce::InputStream*> (handle);
    const auto wanted = (int) std::min<size_t> (bytes, (size_t) std::numeric_limits<int>::max());
    return (mpg123_ssize_t) std::max (0, stream.read (buffer, wanted));
}

off_t seekInStream (void* handle, off_t offset, int whence)
{
    auto& stream = *static_cast<juce::InputStream*> (handle);
    const auto total = stream.getTotalLength();
    juce::int64 base = 0;

    if (whence == SEEK_CUR)
        base = stream.getPosition();
    else if (whence == SEEK_END)
        base = total;
    else if (whence != SEEK_SET)
        return -1;

    // Nothing lies before the start or after the end of a file that is read whole.
    if ((offset < 0 && -(juce::int64) offset > base) || (offset > 0 && (juce::int64) offset > total - base))
        return -1;

    const auto target = base + (juce::int64) offset;
    return stream.setPosition (target) ? (off_t) stream.getPosition() : (off_t) -1;
}

struct HandleDeleter
{
    void operator() (mpg123_handle* handle) const { mpg123_delete (handle); }
};

class Mp3Reader final : public juce::AudioFormatReader
{
public:
    explicit Mp3Reader (juce::InputStream* source)
        : juce::AudioFormatReader (source, mp3FormatName)
    {
    }

    /** Finds the stream's first frame, its format and its length; false when it holds no
        MPEG audio that libmpg123 accepts. */
    bool open()
    {
        int error = MPG123_OK;
        decoder.reset (mpg123_new (nullptr, &error));

        if (decoder == nullptr)
            return false;

        // Quiet: a plug-in prints nothing. Gapless: the encoder's delay and padding go.
        // No Frankenstein streams: the format never changes midway, and decoding ends
        // where the header says the stream ends. ID3v2 tags are skipped unread.
        const long flags = MPG123_QUIET | MPG123_GAPLESS | MPG123_NO_FRANKENSTEIN | MPG123_SKIP_ID3V2;

        if (mpg123_param (decoder.get(), MPG123_ADD_FLAGS, flags, 0.0) != MPG123_OK)
            return false;

        if (! allowFloatOutputOnly())
            return false;

        if (mpg123_replace_reader_handle (decoder.get(), readFromStream, seekInStream, nullptr) != MPG123_OK
            || mpg123_open_handle (decoder.get(), input) != MPG123_OK)
            return false;

        long rate = 0;
        int channels = 0;
        int encoding = 0;

        if (mpg123_getformat (decoder.get(), &rate, &channels, &encoding) != MPG123_OK
            || rate <= 0 || (channels != 1 && channels != 2) || encoding != MPG123_ENC_FLOAT_32)
            return false;

        // Counting every frame gives the true length; a header's frame count may lie, and
        // a file without one would only have an estimate from its size.
        if (mpg123_scan (decoder.get()) != MPG123_OK)
            return false;

        const auto length = mpg123_length (decoder.get());

        if (length <= 0)
            return false;

        sampleRate = (double) rate;
        numChannels = (unsigned int) channels;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = (juce::int64) length;
        scratch.resize ((size_t) (scratchFrames * channels));
        return true;
    }

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                           numSamples, lengthInSamples);

        if (numSamples <= 0)
            return true;

        if (startSampleInFile != position)
        {
            if (mpg123_seek (decoder.get(), (off_t) startSampleInFile, SEEK_SET) != (off_t) startSampleInFile)
            {
                position = -1;
                clear (destChannels, numDestChannels, startOffsetInDestBuffer, numSamples);
                return false;
            }

            position = startSampleInFile;
        }

        int done = 0;
        int idleCalls = 0;

        while (done < numSamples)
        {
            const auto wanted = std::min (numSamples - done, scratchFrames);
            size_t bytes = 0;
            const auto result = mpg123_read (decoder.get(), reinterpret_cast<unsigned char*> (scratch.data()),
                                             (size_t) wanted * numChannels * sizeof (float), &bytes);
            const auto frames = std::min (wanted, (int) (bytes / (numChannels * sizeof (float))));

            spread (destChannels, numDestChannels, startOffsetInDestBuffer + done, frames);
            done += frames;
            position += frames;

            if (result == MPG123_DONE)
                break;

            // Anything else than a decoded frame or the one notice of the output format
            // ends the read; so do calls that keep returning nothing.
            if ((result != MPG123_OK && result != MPG123_NEW_FORMAT) || (frames == 0 && ++idleCalls > 2))
            {
                clear (destChannels, numDestChannels, startOffsetInDestBuffer + done, numSamples - done);
                return false;
            }
        }

        clear (destChannels, numDestChannels, startOffsetInDestBuffer + done, numSamples - done);
        return true;
    }

private:
    bool allowFloatOutputOnly()
    {
        if (mpg123_format_none (decoder.get()) != MPG123_OK)
            return false;

        const long* rates = nullptr;
        size_t count = 0;
        mpg123_rates (&rates, &count);

        for (size_t i = 0; i < count; ++i)
            if (mpg123_format (decoder.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) != MPG123_OK)
                return false;

        return count > 0;
    }

    /** Copies frames from the interleaved scratch buffer into the channels asked for. */
    void spread (int* const* destChannels, int numDestChannels, int offset, int frames) const
    {
        const auto channels = (int) numChannels;

        for (int c = 0; c < numDestChannels; ++c)
        {
            if (destChannels[c] == nullptr)
                continue;

            auto* dest = reinterpret_cast<float*> (destChannels[c]) + offset;
            const auto source = std::min (c, channels - 1);

            for (int i = 0; i < frames; ++i)
                dest[i] = scratch[(size_t) (i * channels + source)];
        }
    }

    static void clear (int* const* destChannels, int numDestChannels, int offset, int frames)
    {
        if (frames <= 0)
            return;

        for (int c = 0; c < numDestChannels; ++c)
            if (destChannels[c] != nullptr)
                std::fill_n (reinterpret_cast<float*> (destChannels[c]) + offset, frames, 0.0f);
    }

    std::unique_ptr<mpg123_handle, HandleDeleter> decoder;
    std::vector<float> scratch;
    juce::int64 position = 0;
};
} // namespace

Mp3Format::Mp3Format()
    : juce::AudioFormat (mp3FormatName, ".mp3")
{
}

juce::Array<int> Mp3Format::getPossibleSampleRates()
{
    return {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
}

juce::Array<int> Mp3Format::getPossibleBitDepths() { return {32}; }
bool Mp3Format::canDoStereo() { return true; }
bool Mp3Format::canDoMono() { return true; }
bool Mp3Format::isCompressed() { return true; }

juce::AudioFormatReader* Mp3Format::createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails)
{
    if (sourceStream == nullptr)
        return nullptr;

    std::unique_ptr<Mp3Reader> reader;

    try
    {
        reader = std::make_unique<Mp3Reader> (sourceStream);
    }
    catch (...)
    {
        if (deleteStreamIfOpeningFails)
            delete sourceStream;

        return nullptr;
    }

    auto opened = false;

    try
    {
        opened = reader->open();
    }
    catch (...)
    {
    }

    if (opened)
        return reader.release();

    // The reader deletes its stream with itself, so a stream the caller keeps is taken back.
    if (! deleteStreamIfOpeningFails)
        reader->input = nullptr;

    return nullptr;
}

juce::AudioFormatWriter* Mp3Format::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                     const juce::StringPairArray&, int)
{
    return nullptr;
}
