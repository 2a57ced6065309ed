#include "analysis/AnalysisStatus.h"

juce::String analysisStatusText (int status, double matchedLoudness)
{
    switch (status)
    {
        case 1:
            return "Analyzing";

        case 2:
            if (matchedLoudness <= -120.0)
                return "Matched";

            return "Matched " + juce::String (matchedLoudness, 2) + " LUFS";

        case 3:
            return "Need 2 files";

        case 4:
            return "Waiting for files";

        case 5:
            return "Need 2 measurable files";

        default:
            return {};
    }
}
