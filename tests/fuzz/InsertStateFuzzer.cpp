#include "insert/QuenlarInsertProcessor.h"
#include "insertgroup/InsertGroup.h"
#include "insertgroup/InsertGroups.h"
#include "insertgroup/InsertSessionState.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace
{
/** One Insert for the whole run, on a message thread of the fuzzer's own, as a host has. */
struct Host
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuenlarInsertProcessor insert;

    Host() { insert.prepareToPlay (48000.0, 512); }
};

bool isValid (const InsertSessionState& state)
{
    return state.group >= 0 && state.group < InsertGroups::numGroups
           && state.blindRow >= -1 && state.blindRow < InsertGroup::maxMembers
           && std::isfinite (state.gainDb) && state.gainDb >= -100.0 && state.gainDb <= 24.0;
}

bool isSame (const InsertSessionState& a, const InsertSessionState& b)
{
    return a.group == b.group && a.playing == b.playing && a.blind == b.blind && a.blindRow == b.blindRow
           && std::abs (a.gainDb - b.gainDb) <= 1.0e-9 * std::max (1.0, std::abs (a.gainDb));
}
} // namespace

// A host hands back whatever bytes its project holds. Whatever they are, the state read from
// them is valid in every field, saves and reads back as itself, and restoring it into a
// running Insert harms nothing and leaves it saving a valid state.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Host host;

    const auto state = InsertSessionState::decode (data, (int) std::min<size_t> (size, 1 << 20));

    if (! isValid (state))
        __builtin_trap();

    const auto written = state.encode();

    if (! isSame (InsertSessionState::decode (written.getData(), (int) written.getSize()), state))
        __builtin_trap();

    host.insert.setStateInformation (data, (int) std::min<size_t> (size, 1 << 20));

    juce::MemoryBlock saved;
    host.insert.getStateInformation (saved);

    if (! isValid (InsertSessionState::decode (saved.getData(), (int) saved.getSize())))
        __builtin_trap();

    return 0;
}
