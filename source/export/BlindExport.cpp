#include "export/BlindExport.h"

#include "engine/QuenlarAudioProcessor.h"
#include "engine/RowOrder.h"
#include "export/FolderOpener.h"

namespace
{
constexpr int numRows = QuenlarAudioProcessor::numSlots;

bool isLoadedSlot (const QuenlarAudioProcessor& processor, int slot)
{
    return slot >= 0 && slot < QuenlarAudioProcessor::numSlots && processor.slots[(size_t) slot].loaded;
}

int widestLoadedTrack (const QuenlarAudioProcessor& processor)
{
    int channels = 1;

    for (const auto& slot : processor.slots)
        if (slot.loaded)
            channels = juce::jmax (channels, slot.playAudio.getNumChannels());

    return channels;
}
} // namespace

namespace BlindExport
{
juce::String fileNamePrefix (const juce::String& typedName)
{
    const auto name = juce::File::createLegalFileName (typedName.trim());
    return name.isNotEmpty() ? name + "_" : juce::String();
}

juce::String rowLetter (int row)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + row));
}

juce::File fileForRow (const juce::File& folder, const juce::String& prefix, int row)
{
    return folder.getNonexistentChildFile (prefix + rowLetter (row), ".wav", false);
}

float exportGain (const QuenlarAudioProcessor& processor, int slot)
{
    if (! processor.matchApplied.load())
        return 1.0f;

    return processor.trackGain[(size_t) slot].load() * processor.outputGainCeiling.load();
}

juce::AudioBuffer<float> exportBuffer (const QuenlarAudioProcessor& processor, int slot)
{
    const auto& source = processor.slots[(size_t) slot].playAudio;
    const auto channels = widestLoadedTrack (processor);
    const auto length = (int) processor.getPlayLength();
    const auto gain = exportGain (processor, slot);

    juce::AudioBuffer<float> buffer (channels, length);
    buffer.clear();

    if (source.getNumChannels() == 0)
        return buffer;

    const auto samples = juce::jmin (length, source.getNumSamples());

    for (int channel = 0; channel < channels; ++channel)
    {
        const auto* from = source.getReadPointer (juce::jmin (channel, source.getNumChannels() - 1));
        auto* to = buffer.getWritePointer (channel);

        for (int i = 0; i < samples; ++i)
            to[i] = gain * from[i];
    }

    return buffer;
}
} // namespace BlindExport

int exportToFolder (QuenlarAudioProcessor& processor,
                    const juce::File& folder,
                    const std::vector<int>& rowOrder,
                    const juce::String& typedName,
                    const std::function<void()>& onClose)
{
    if (folder.getFullPathName().isEmpty())
        return 0;

    const auto prefix = BlindExport::fileNamePrefix (typedName);
    int written = 0;

    if (processor.getFirstLoadedSlot() >= 0)
    {
        if (! folder.isDirectory())
            (void) folder.createDirectory();

        for (int row = 0; row < numRows; ++row)
        {
            const auto slot = RowOrder::slotForRow (rowOrder, row);

            if (! isLoadedSlot (processor, slot))
                continue;

            // One track's buffer at a time, released before the next.
            const auto audio = BlindExport::exportBuffer (processor, slot);
            const auto file = BlindExport::fileForRow (folder, prefix, row);

            if (processor.writeExportWav (audio, file, processor.slots[(size_t) slot].name))
                ++written;
        }
    }

    if (written > 0 && folder.exists())
        openFolderInFileBrowser (folder);

    if (onClose != nullptr)
        onClose();

    return written;
}
