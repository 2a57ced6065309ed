/*
 * Turns per-track alignment results into new offsets and a status line; both take index 0 as the
 * reference.
 */
#include "alignsearch/AlignmentResult.h"

#include <algorithm>

namespace AlignmentResult
{
std::vector<int64_t> placeTracks (const std::vector<int64_t>& currentOffsets,
                                  const std::vector<std::optional<int64_t>>& found)
{
    const auto count = std::min (currentOffsets.size(), found.size());
    std::vector<int64_t> placed (count, 0);

    if (count == 0)
        return placed;

    const auto reference = currentOffsets.front();

    for (size_t i = 1; i < count; ++i)
        placed[i] = found[i].has_value() ? *found[i] : currentOffsets[i] - reference;

    // For example, placed {0, -30, 20} is shifted by 30 to {30, 0, 50}.
    const auto earliest = *std::min_element (placed.begin(), placed.end());

    for (auto& offset : placed)
        offset -= earliest;

    return placed;
}

juce::String describe (const juce::StringArray& letters, const std::vector<std::optional<int64_t>>& found)
{
    juce::StringArray missing;

    // Index 0 is the reference and is never reported as missing.
    for (size_t i = 1; i < found.size(); ++i)
        if (! found[i].has_value())
            missing.add (letters[(int) i]);

    if (missing.isEmpty())
        return "Aligned to " + letters[0];

    return "Could not align " + missing.joinIntoString (", ");
}
} // namespace AlignmentResult
