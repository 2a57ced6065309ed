#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>
#include <vector>

/** What an alignment comes to for the tracks and for the user. */
namespace AlignmentResult
{
/** The offsets to give the tracks, in the order given. found[i] is track i's offset relative
    to track 0 (the reference, whose entry is 0), or nothing where it could not be aligned:
    such a track keeps its present place relative to the reference. All are then moved
    together so that the earliest starts at 0, so no track loses its first frames. */
std::vector<int64_t> placeTracks (const std::vector<int64_t>& currentOffsets,
                                  const std::vector<std::optional<int64_t>>& found);

/** The status line: "Aligned to A" when every track was aligned, else "Could not align"
    with the letters of those that were not, e.g. "Could not align C, D". */
juce::String describe (const juce::StringArray& letters, const std::vector<std::optional<int64_t>>& found);
} // namespace AlignmentResult
