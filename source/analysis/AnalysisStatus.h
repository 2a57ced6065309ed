#pragma once

#include <juce_core/juce_core.h>

/** The status box's text for an analysisStatus value: nothing when idle, "Analyzing" while
    running, "Matched -14.20 LUFS" (or "Matched" without a loudness) when finished,
    "Need 2 files" when refused, "Waiting for files" while the match waits for tracks
    still loading, and "Need 2 measurable files" when fewer than two tracks are loud enough
    to measure. */
juce::String analysisStatusText (int status, double matchedLoudness);
