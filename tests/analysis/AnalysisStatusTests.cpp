/*
 * Table test of analysisStatusText: each status number, paired with a loudness, must give exactly
 * the expected label.
 */
#include "analysis/AnalysisStatus.h"

#include <gtest/gtest.h>

TEST (AnalysisStatus, TextForEveryStatus)
{
    struct Case
    {
        int status;
        double matchedLoudness;
        const char* expected;
    };

    // Status 2 prints the loudness to two decimals, and -0.001 keeps its sign as "-0.00". Loudness
    // of -120 and below prints no figure. Statuses 0, 6 and -1 give empty text.
    const Case cases[] = {
        {0, -14.2, ""},
        {1, -14.2, "Analyzing"},
        {2, -14.2, "Matched -14.20 LUFS"},
        {2, -13.1, "Matched -13.10 LUFS"},
        {2, 96.9, "Matched 96.90 LUFS"},
        {2, -0.001, "Matched -0.00 LUFS"},
        {2, -120.0, "Matched"},
        {2, -150.0, "Matched"},
        {3, -14.2, "Need 2 files"},
        {4, -14.2, "Waiting for files"},
        {5, -14.2, "Need 2 measurable files"},
        {6, -14.2, ""},
        {-1, -14.2, ""},
    };

    for (const auto& c : cases)
        EXPECT_EQ (analysisStatusText (static_cast<AnalysisStatus> (c.status), c.matchedLoudness), juce::String (c.expected))
            << "status " << c.status << ", " << c.matchedLoudness << " LUFS";
}
