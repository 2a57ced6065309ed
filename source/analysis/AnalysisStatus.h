#pragma once

#include <juce_core/juce_core.h>

/** Where the loudness analysis stands, as the status box and the console program show it. */
enum class AnalysisStatus
{
    idle,
    running,
    finished,
    /** Fewer than two tracks were loaded. */
    refused,
    /** The match waits for tracks still loading. */
    waitingForLoads,
    /** Fewer than two tracks are loud enough to measure. */
    tooFewMeasurable
};

/** The status box's text for an analysis status: nothing when idle, "Analyzing" while
    running, "Matched -14.20 LUFS" (or "Matched" without a loudness) when finished,
    "Need 2 files" when refused, "Waiting for files" while the match waits for tracks
    still loading, and "Need 2 measurable files" when fewer than two tracks are loud enough
    to measure. */
juce::String analysisStatusText (AnalysisStatus status, double matchedLoudness);
