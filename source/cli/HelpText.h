#pragma once

#include <juce_core/juce_core.h>

/** The console program's help texts, one per subcommand, and its version line. */
namespace HelpText
{
juce::String program();
juce::String measure();
juce::String exportTracks();
juce::String reveal();
juce::String version();
} // namespace HelpText
