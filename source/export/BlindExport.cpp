#include "export/BlindExport.h"

#include "engine/QuenlarAudioProcessor.h"
#include "engine/RowOrder.h"
#include "export/ExportWavLayout.h"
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

size_t longestLoadedName (const QuenlarAudioProcessor& processor)
{
    size_t longest = 0;

    for (const auto& slot : processor.slots)
        if (slot.loaded)
            longest = juce::jmax (longest, slot.name.getNumBytesAsUTF8());

    return longest;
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

size_t nameFieldBytes (const QuenlarAudioProcessor& processor)
{
    return ExportWavLayout::paddedNameBytes (longestLoadedName (processor));
}

ExportAudio exportAudio (const QuenlarAudioProcessor& processor, int slot)
{
    // Every file spans the whole timeline, each track at its offset, so that the files line
    // up with each other as the tracks play.
    return {&processor.slots[(size_t) slot].playAudio, widestLoadedTrack (processor), processor.getPlayLength(),
            exportGain (processor, slot), processor.getTrackOffset (slot)};
}
} // namespace BlindExport

juce::String ExportOutcome::describe() const
{
    juce::StringArray lines;

    for (const auto& name : failedFiles)
        lines.add (name + " could not be written.");

    for (const auto& clipped : clippedFiles)
        lines.add (clipped.fileName + ": " + juce::String (clipped.samples) + (clipped.samples == 1 ? " sample" : " samples") + " above full scale clipped.");

    return lines.joinIntoString ("\n");
}

ExportOutcome exportToFolder (QuenlarAudioProcessor& processor,
                              const juce::File& folder,
                              const std::vector<int>& rowOrder,
                              const juce::String& typedName,
                              const std::function<void()>& onClose,
                              const SealedName::SealKey* seal)
{
    ExportOutcome outcome;

    if (folder.getFullPathName().isEmpty())
        return outcome;

    const auto prefix = BlindExport::fileNamePrefix (typedName);
    const auto nameFieldBytes = BlindExport::nameFieldBytes (processor);

    if (processor.getFirstLoadedSlot() >= 0)
    {
        if (! folder.isDirectory())
            (void) folder.createDirectory();

        for (int row = 0; row < numRows; ++row)
        {
            const auto slot = RowOrder::slotForRow (rowOrder, row);

            if (! isLoadedSlot (processor, slot))
                continue;

            const auto file = BlindExport::fileForRow (folder, prefix, row);
            const auto& name = processor.slots[(size_t) slot].name;
            const auto result = processor.writeExportWav (BlindExport::exportAudio (processor, slot), file, name, nameFieldBytes, seal);

            if (! result)
            {
                outcome.failedFiles.add (file.getFileName());
                continue;
            }

            ++outcome.written;

            if (seal != nullptr)
                outcome.sealedFiles.push_back ({BlindExport::rowLetter (row), file.getFileName(), SealedName::fileSha256 (file), name});

            if (result.clippedSamples > 0)
                outcome.clippedFiles.push_back ({file.getFileName(), result.clippedSamples});
        }
    }

    if (outcome.written > 0 && folder.exists())
        openFolderInFileBrowser (folder);

    if (onClose != nullptr && ! outcome.needsAttention())
        onClose();

    return outcome;
}
