#include "sessionstate/SessionStateFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

// A host hands back whatever bytes its project holds, so a block must either be refused or
// give a state that is valid in every field and that writes back to exactly the same bytes:
// a block that two states could share, or a state that saves differently, would be a fault.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto state = SessionStateFormat::decode (data, size);

    if (! state.has_value())
        return 0;

    if (! SessionStateFormat::isValid (*state))
        __builtin_trap();

    const auto written = SessionStateFormat::encode (*state);

    if (written.getSize() != size || std::memcmp (written.getData(), data, size) != 0)
        __builtin_trap();

    return 0;
}
