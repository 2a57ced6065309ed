#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Reads MP3 files through libmpg123, a decoder hardened against damaged input, as float
    samples at the file's own rate and channel count (one or two).

    The encoder's delay and padding, where the file's LAME or Xing header states them, are
    trimmed, so that the decoded audio lines up with the audio that was encoded and has its
    length. The length is counted over the frames the file really holds, not taken from a
    header. Reads only; there is no writer. */
class Mp3Format final : public juce::AudioFormat
{
public:
    Mp3Format();

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override;
    bool canDoMono() override;
    bool isCompressed() override;

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream, bool deleteStreamIfOpeningFails) override;

    using juce::AudioFormat::createWriterFor;
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override;
};
