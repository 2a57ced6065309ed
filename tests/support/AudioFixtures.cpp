/*
 * Provides test fixtures: signals (sine, seeded noise, and a ramp whose samples show where they
 * came from), WAV writing and reading through the framework's WAV format, and a processor prepared
 * at a chosen rate. fillSlot and playSteadilyFrom then reach into the processor through
 * ProcessorTestAccess to skip file loading and the transport's start fade. fillSlot holds the
 * processor's track-storage lock and then its audio lock while it changes a slot, and it sets the
 * slot's gain and offset so that a slot reused from an earlier test starts from neutral values.
 */
#include "support/AudioFixtures.h"

#include "decoding/FiniteSamples.h"
#include "support/ProcessorTestAccess.h"

#include <cmath>

juce::AudioBuffer<float> makeSine (int channels, int samples, double sampleRate, double frequency,
                                   float amplitude, double phase)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int i = 0; i < samples; ++i)
    {
        // The phase grows by 2π·frequency/rate per sample; at 1000 Hz and 48000 Hz, sample 12 is a
        // quarter cycle from the start, so a zero start phase gives the full amplitude. Each
        // sample is computed once and copied to every channel.
        const auto value = amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate + phase);

        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, value);
    }

    return buffer;
}

juce::AudioBuffer<float> makeNoise (int channels, int samples, float amplitude, int64_t seed)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    juce::Random random (seed);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, amplitude * (2.0f * random.nextFloat() - 1.0f));

    return buffer;
}

juce::AudioBuffer<float> makeRamp (int channels, int samples)
{
    juce::AudioBuffer<float> buffer (channels, samples);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, (float) ((c + 1) * 1000 + i) * 1.0e-6f);

    return buffer;
}

bool writeWavFile (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample)
{
    // The old file is deleted first because FileOutputStream appends to a file that already
    // exists.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));

    if (writer == nullptr)
        return false;

    // If writer creation fails, the unique_ptr still owns the stream and frees it on return.
    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

std::unique_ptr<QuenlarAudioProcessor> makePreparedProcessor (double sampleRate)
{
    auto processor = std::make_unique<QuenlarAudioProcessor>();
    processor->prepareToPlay (sampleRate, 512);
    return processor;
}

void fillSlot (QuenlarAudioProcessor& processor, int slot, const juce::AudioBuffer<float>& audio, const juce::String& name)
{
    const juce::ScopedLock storage (ProcessorTestAccess::trackStorageLock (processor));
    const juce::ScopedLock lock (ProcessorTestAccess::audioLock (processor));
    auto& target = ProcessorTestAccess::slot (processor, slot);
    target.clear();
    // Using the host rate as the file rate means the audio is played as given, with no rate
    // conversion.
    target.fileSampleRate = processor.getHostSampleRate();
    target.playAudio = audio;
    target.samplePeak = FiniteSamples::peakMagnitude (audio); // as a load notes it
    target.name = name;
    target.loaded = true;
    target.waveform.assign (512, 0.0f);
    ProcessorTestAccess::setTrackGain (processor, slot, 1.0f);
    ProcessorTestAccess::setTrackOffset (processor, slot, 0);
}

juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    // The reader takes ownership of the released stream, and the true argument has it delete the
    // stream if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

void playSteadilyFrom (QuenlarAudioProcessor& processor, int64_t position)
{
    ProcessorTestAccess::setPosition (processor, position);
    ProcessorTestAccess::setPlaying (processor, true);
    // Setting the ramp to its full length places the start fade behind the transport, so rendered
    // samples come out at full level.
    ProcessorTestAccess::transportRamp (processor).level = TransportRamp::lengthFor (processor.getHostSampleRate());
    ProcessorTestAccess::transportRamp (processor).readPosition = position;
}
