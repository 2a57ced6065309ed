/*
 * Passes the processor's export and stored-name requests to ExportWav, adding the host sample rate
 * and the processor's format manager.
 */
#include "engine/QuenlarAudioProcessor.h"

#include "exportfile/ExportWav.h"

ExportWavResult QuenlarAudioProcessor::writeExportWav (const juce::AudioBuffer<float>& audio,
                                                       const juce::File& file,
                                                       const juce::String& originalName)
{
    // Wraps the plain buffer with ExportAudio::of and hands it to the ExportAudio overload.
    return writeExportWav (ExportAudio::of (audio), file, originalName);
}

ExportWavResult QuenlarAudioProcessor::writeExportWav (const ExportAudio& audio,
                                                       const juce::File& file,
                                                       const juce::String& originalName,
                                                       size_t nameFieldBytes,
                                                       const SealedName::SealKey* seal,
                                                       const juce::String& letter)
{
    // The host sample rate is taken at the moment of the call, so the file is written at whatever
    // rate the host runs then.
    return ExportWav::write (audio, hostSampleRate, file, originalName, nameFieldBytes, seal, letter);
}

juce::String QuenlarAudioProcessor::readStoredName (const juce::File& file)
{
    return ExportWav::readStoredName (formatManager, file);
}
