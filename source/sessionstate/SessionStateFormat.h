#pragma once

#include "sessionstate/SessionState.h"

#include <cstddef>
#include <optional>

/** The bytes a host keeps for Quenlar in its project: a small binary block of our own, read
    strictly. A block is taken whole or not at all: anything truncated, foreign, oversized,
    of another version, with trailing bytes, an out-of-range number or a path that is not a
    plain absolute one reads as nothing.

    Layout, little-endian: "QNLS", the format version (uint32), the body's length (uint32),
    then the body: rate (double), flags (uint8: cue set, match applied, blind mode, follow
    host transport), selected slot (int8), row count (uint8), cue, loop start, loop end (int64
    each), output gain (float), host start position (int64), row order (uint8 count, 0 or 10,
    then one uint8 slot each), tracks (uint8 count, then for each: slot (uint8), offset, file
    size, modification time (int64 each), path (uint16 byte count, then UTF-8)). */
namespace SessionStateFormat
{
constexpr juce::uint32 currentVersion = 1;

/** No well-formed block comes near this: ten paths of the longest allowed length fit. */
constexpr size_t maxBlockBytes = 64 * 1024;
constexpr size_t maxPathBytes = 4096;

/** About 200 days at 64 kHz; every position and offset must lie within this of zero. */
constexpr int64_t maxTimelineSamples = (int64_t) 1 << 40;

constexpr double minSampleRate = 1000.0;
constexpr double maxSampleRate = 1536000.0;

/** 40 dB: more than any match gives, and well short of anything that could overflow. */
constexpr float maxOutputGain = 100.0f;

/** A state that `encode` may write: every number in range, the paths plain and absolute. */
[[nodiscard]] bool isValid (const SessionState& state);

/** The block for a state; empty when the state is not valid. */
juce::MemoryBlock encode (const SessionState& state);

/** The state a block holds, or nothing when the block is not a valid one of this version. */
std::optional<SessionState> decode (const void* data, size_t size);

/** An absolute path in plain form: valid UTF-8 without control characters, within
    maxPathBytes, and no empty, "." or ".." component past the root. */
[[nodiscard]] bool isPlainAbsolutePath (const juce::String& path);
} // namespace SessionStateFormat
