#pragma once

#include <juce_core/juce_core.h>

/** Pieces of JSON text. Numbers are written in the shortest form that reads back as the
    same double, so that a figure taken from the JSON equals the one the plug-in computed. */
namespace JsonText
{
juce::String string (const juce::String& text);

/** The number, or null when it is not finite. */
juce::String number (double value);

/** The number, or null when it is at or below the floor (-120), which means "not measured". */
juce::String measurement (double value);
} // namespace JsonText
