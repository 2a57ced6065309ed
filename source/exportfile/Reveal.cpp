#include "exportfile/Reveal.h"

#include "exportfile/AnswerKey.h"
#include "exportfile/ExportWav.h"
#include "exportfile/ExportWavLayout.h"
#include "exportfile/SealedName.h"

namespace
{
ExportWavLayout::ChunkSearch findSealedChunk (const juce::File& file, const char* id)
{
    auto fileStream = std::make_unique<juce::FileInputStream> (file);

    if (! fileStream->openedOk())
        return {};

    // Buffered, as the walk for the plain name is: a crafted file may hold millions of chunks.
    juce::BufferedInputStream stream (fileStream.release(), 65536, true);
    return ExportWavLayout::findChunk (stream, id, SealedName::largestChunkBytes);
}

/** Opens a sealed chunk: one bound to its file's audio, or one of the earlier format. */
SealedName::Opened openChunk (const juce::MemoryBlock& chunkData, bool bound, const juce::File& file, const AnswerKey& answerKey)
{
    if (! bound)
        return SealedName::open (chunkData, answerKey.seal);

    const auto audio = SealedName::audioDataHash (file);

    if (! audio)
        return {};

    return SealedName::openBound (chunkData, answerKey.seal, *audio);
}

RevealResult openSealed (const juce::MemoryBlock& chunkData, bool bound, const juce::File& file, const AnswerKey& answerKey)
{
    using Outcome = SealedName::Opened::Outcome;
    const auto opened = openChunk (chunkData, bound, file, answerKey);

    switch (opened.outcome)
    {
        case Outcome::opened:
        {
            if (opened.name.isEmpty())
                return {RevealText::noStoredName, true, false, {}};

            RevealResult result{opened.name, true, true, {}};

            // The seal covers the audio and the name; the key's table covers every byte.
            if (! answerKey.listsFile (SealedName::fileSha256 (file)))
                result.warning = RevealText::notInKey;

            return result;
        }

        case Outcome::otherExport:
            return {RevealText::otherExport, true, false, {}};

        case Outcome::failedAuthentication:
            // A file that the key lists unchanged cannot fail on its own: the key is at fault.
            if (answerKey.listsFile (SealedName::fileSha256 (file)))
                return {RevealText::damagedKey, true, false, {}};

            return {RevealText::failedAuthentication, true, false, {}};

        case Outcome::malformed:
            break;
    }

    return {RevealText::damagedFile, true, false, {}};
}
} // namespace

RevealResult revealFile (juce::AudioFormatManager& formatManager, const juce::File& file, const AnswerKey* answerKey)
{
    auto bound = true;
    auto sealed = findSealedChunk (file, SealedName::boundChunkId);

    if (sealed.outcome == ExportWavLayout::NameSearch::Outcome::absent)
    {
        bound = false;
        sealed = findSealedChunk (file, SealedName::chunkId);
    }

    switch (sealed.outcome)
    {
        case ExportWavLayout::NameSearch::Outcome::found:
            if (answerKey == nullptr)
                return {RevealText::sealed, true, false, {}};

            return openSealed (sealed.data, bound, file, *answerKey);

        case ExportWavLayout::NameSearch::Outcome::damaged:
            return {RevealText::damagedFile, true, false, {}};

        case ExportWavLayout::NameSearch::Outcome::absent:
            break;
    }

    const auto name = ExportWav::readStoredName (formatManager, file);

    if (name.isEmpty())
        return {RevealText::noStoredName, false, false, {}};

    return {name, false, true, {}};
}

juce::String revealedNameFor (juce::AudioFormatManager& formatManager, const juce::File& file)
{
    return revealFile (formatManager, file, nullptr).text;
}
