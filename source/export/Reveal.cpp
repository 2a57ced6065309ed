/*
 * Works out what the reveal panel shows for a file. revealFile first looks for a sealed chunk.
 * When one is found, it is opened with the answer key if one is given, and each outcome maps to a
 * fixed text. Only a file without a sealed chunk falls back to the processor's plain stored name.
 * Each result holds a text and two flags: the first is set on every sealed-chunk path, the second
 * only when an actual name is returned.
 */
#include "export/Reveal.h"

#include "engine/QuenlarAudioProcessor.h"
#include "export/AnswerKey.h"
#include "export/ExportWavLayout.h"
#include "export/SealedName.h"

namespace
{
ExportWavLayout::ChunkSearch findSealedChunk (const juce::File& file)
{
    auto fileStream = std::make_unique<juce::FileInputStream> (file);

    if (! fileStream->openedOk())
        return {};

    // Buffered, as the walk for the plain name is: a crafted file may hold millions of chunks.
    juce::BufferedInputStream stream (fileStream.release(), 65536, true);
    // A chunk that claims more than largestChunkBytes is not read into memory.
    return ExportWavLayout::findChunk (stream, SealedName::chunkId, SealedName::largestChunkBytes);
}

RevealResult openSealed (const juce::MemoryBlock& chunkData, const juce::File& file, const AnswerKey& answerKey)
{
    using Outcome = SealedName::Opened::Outcome;
    const auto opened = SealedName::open (chunkData, answerKey.seal);

    switch (opened.outcome)
    {
        case Outcome::opened:
            if (opened.name.isEmpty())
                return {RevealText::noStoredName, true, false};

            return {opened.name, true, true};

        case Outcome::otherExport:
            return {RevealText::otherExport, true, false};

        case Outcome::failedAuthentication:
            // A file that the key lists unchanged cannot fail on its own: the key is at fault.
            if (answerKey.listsFile (SealedName::fileSha256 (file)))
                return {RevealText::damagedKey, true, false};

            return {RevealText::failedAuthentication, true, false};

        case Outcome::malformed:
            break;
    }

    return {RevealText::damagedFile, true, false};
}
} // namespace

RevealResult revealFile (QuenlarAudioProcessor& processor, const juce::File& file, const AnswerKey* answerKey)
{
    const auto sealed = findSealedChunk (file);

    switch (sealed.outcome)
    {
        case ExportWavLayout::NameSearch::Outcome::found:
            // Without a key the sealed name cannot be opened, so the panel only says that the file
            // is sealed.
            if (answerKey == nullptr)
                return {RevealText::sealed, true, false};

            return openSealed (sealed.data, file, *answerKey);

        case ExportWavLayout::NameSearch::Outcome::damaged:
            return {RevealText::damagedFile, true, false};

        case ExportWavLayout::NameSearch::Outcome::absent:
            break;
    }

    // Reached only when no sealed chunk exists, so a sealed file never shows a plain stored name.
    const auto name = processor.readStoredName (file);

    if (name.isEmpty())
        return {RevealText::noStoredName, false, false};

    return {name, false, true};
}

juce::String revealedNameFor (QuenlarAudioProcessor& processor, const juce::File& file)
{
    // No key is passed, so a sealed file gives the sealed text rather than its name.
    return revealFile (processor, file, nullptr).text;
}
