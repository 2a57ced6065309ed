#include "exportfile/AnswerKey.h"
#include "exportfile/ExportWavLayout.h"
#include "exportfile/SealedName.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// Sealed files (both chunk formats) and answer keys both arrive from outside. Whatever their bytes, reading them
// must end, stay inside the bytes, and open nothing that was not sealed under the key.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    const auto search = ExportWavLayout::findChunk (stream, SealedName::chunkId, SealedName::largestChunkBytes);

    if (search.outcome == ExportWavLayout::NameSearch::Outcome::found)
    {
        if (search.data.getSize() > size)
            __builtin_trap();

        // The chunk's own export identity, so that every input reaches the cipher.
        SealedName::SealKey key;

        if (search.data.getSize() >= SealedName::exportIdBytes)
            std::memcpy (key.exportId.data(), search.data.getData(), SealedName::exportIdBytes);

        if (SealedName::open (search.data, key).outcome == SealedName::Opened::Outcome::opened)
            __builtin_trap();
    }

    juce::MemoryInputStream boundStream (data, size, false);
    const auto bound = ExportWavLayout::findChunk (boundStream, SealedName::boundChunkId, SealedName::largestChunkBytes);

    if (bound.outcome == ExportWavLayout::NameSearch::Outcome::found)
    {
        if (bound.data.getSize() > size)
            __builtin_trap();

        SealedName::SealKey key;

        if (bound.data.getSize() >= SealedName::exportIdBytes)
            std::memcpy (key.exportId.data(), bound.data.getData(), SealedName::exportIdBytes);

        // The audio hash is read from the same outside bytes, as Reveal reads it.
        juce::MemoryInputStream audioStream (data, size, false);
        const auto audio = SealedName::audioDataHash (audioStream).value_or (SealedName::AudioHash{});

        if (SealedName::openBound (bound.data, key, audio).outcome == SealedName::Opened::Outcome::opened)
            __builtin_trap();
    }

    const auto answerKey = AnswerKey::parse (juce::MemoryBlock (data, size));

    if (answerKey && answerKey->entries.size() > size)
        __builtin_trap();

    return 0;
}
