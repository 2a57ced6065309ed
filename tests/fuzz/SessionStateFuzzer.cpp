#include "engine/QuenlarAudioProcessor.h"
#include "sessionstate/SessionStateFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace
{
/** One processor for the whole run, on a message thread of the fuzzer's own, as a host has. */
struct Host
{
    juce::ScopedJuceInitialiser_GUI juce;
    QuenlarAudioProcessor processor;

    Host() { processor.prepareToPlay (48000.0, 512); }

    juce::MemoryBlock saved()
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }
};
} // namespace

// A host hands back whatever bytes its project holds. A block must either be refused, leaving
// the session exactly as it was, or give a state that is valid in every field and writes back
// to the very same bytes: a block that two states could share, or a state that saves
// differently, would be a fault. Restoring it must harm nothing.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    static Host host;

    const auto state = SessionStateFormat::decode (data, size);

    if (state.has_value())
    {
        if (! SessionStateFormat::isValid (*state))
            __builtin_trap();

        const auto written = SessionStateFormat::encode (*state);

        if (written.getSize() != size || std::memcmp (written.getData(), data, size) != 0)
            __builtin_trap();
    }

    const auto before = host.saved();
    host.processor.setStateInformation (data, (int) size);

    if (! state.has_value() && host.saved() != before)
        __builtin_trap();

    return 0;
}
