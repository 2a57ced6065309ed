#include "exportfile/ExportWavLayout.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// Any bytes at all may be handed to the reveal, so the chunk walk must end, stay inside
// the bytes and never report a name it did not find.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MemoryInputStream stream (data, size, false);
    const auto search = ExportWavLayout::findStoredName (stream);

    if (search.outcome != ExportWavLayout::NameSearch::Outcome::found && search.name.isNotEmpty())
        __builtin_trap();

    // A name decoded from malformed UTF-8 must still be a string that can be walked.
    if (search.name.getNumBytesAsUTF8() > size || search.name.length() < 0)
        __builtin_trap();

    return 0;
}
