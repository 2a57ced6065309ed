#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in's own state block inside a hosted instance's state, which each format wraps in
    its own way: JUCE's VST3 hosting keeps the component's state in an XML document, its LV2
    hosting keeps the plug-in's string property in a Turtle description. The plug-in's block
    ends where its own header says, so whatever a wrapper appends is left out. */
namespace PluginState
{
/** The block the plug-in saved; empty when the state holds none. */
juce::MemoryBlock read (juce::AudioPluginInstance& instance);

/** Gives the plug-in a block of ours as a host of its format would from a saved project. */
[[nodiscard]] bool write (juce::AudioPluginInstance& instance, const juce::MemoryBlock& block);
} // namespace PluginState
