#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

/** A version number as one comparable integer: ((major * 1000) + minor) * 1000 + patch.
    64 bits wide, so that published numbers far beyond the plug-in's own still order
    correctly instead of wrapping. */
using VersionCode = int64_t;

/** The code of a version text such as "1.0.6". The first three dot-separated parts are read
    as leading decimal integers (white space and a sign allowed, anything after the digits
    ignored, 0 when there are none); missing parts count 0, later parts are ignored. Each
    part's magnitude is capped at 999999999999, which keeps every code inside 64 bits. */
VersionCode parseVersion (const juce::String& text);
