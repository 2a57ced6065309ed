#pragma once

#include <juce_core/juce_core.h>

/** The status box's text for an analysisStatus value: nothing when idle, "Analyzing" while
    running, "Matched -14.20 LUFS" (or "Matched" without a loudness) when finished, and
    "Need 2 files" when refused. */
juce::String analysisStatusText (int status, double matchedLoudness);
