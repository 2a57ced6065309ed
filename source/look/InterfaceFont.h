#pragma once

#include <juce_graphics/juce_graphics.h>

/** The embedded Jost Regular typeface, created on first use and kept for the process. */
juce::Typeface::Ptr interfaceTypeface();

/** Jost Regular at a height in pixels, with the window's slight letter spacing. */
juce::Font interfaceFont (float height);
