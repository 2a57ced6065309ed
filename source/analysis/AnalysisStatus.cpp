/*
 * Maps each analysis status to the text the status box shows.
 */
#include "analysis/AnalysisStatus.h"

juce::String analysisStatusText (AnalysisStatus status, double matchedLoudness)
{
    switch (status)
    {
        case AnalysisStatus::running:
            return "Analyzing";

        case AnalysisStatus::finished:
            // A matched loudness at or below -120 LUFS counts as no value, which gives plain
            // "Matched".
            if (matchedLoudness <= -120.0)
                return "Matched";

            return "Matched " + juce::String (matchedLoudness, 2) + " LUFS";

        case AnalysisStatus::refused:
            return "Need 2 files";

        case AnalysisStatus::waitingForLoads:
            return "Waiting for files";

        case AnalysisStatus::tooFewMeasurable:
            return "Need 2 measurable files";

        // idle and any unlisted value give an empty string.
        case AnalysisStatus::idle:
        default:
            return {};
    }
}
