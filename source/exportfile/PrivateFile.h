#pragma once

#include <juce_core/juce_core.h>

/** Files only their owner may read, for secrets such as an answer key. */
namespace PrivateFile
{
/** Replaces the file's contents with the text, readable and writable by its owner alone
    (mode 0600 where the system has modes): the text goes to a new temporary file of that
    mode beside it, which then takes the file's place in one step, so the file is never seen
    half written nor, for a moment, readable by others. */
[[nodiscard]] bool replaceWithText (const juce::File& file, const juce::String& text);
} // namespace PrivateFile
