/*
 * Turns a SessionState into a block of bytes and back. encode first checks the state with isValid,
 * then writes the body, then puts the magic, version and body length in front of it. decode reads
 * through a Reader whose failure sticks, so the field reads can run in sequence and the result is
 * checked once at the end. Counts and path lengths are checked while reading. decode then requires
 * the input to end exactly where the body ends, and runs the same isValid that encode uses. A
 * block therefore decodes only if encode could have written it.
 */
#include "sessionstate/SessionStateFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SessionStateFormat
{
namespace
{
constexpr char magic[4] = {'Q', 'N', 'L', 'S'};
constexpr size_t headerBytes = 12;
// Upper bound on a track's file size.
constexpr int64_t maxFileSize = (int64_t) 1 << 56;
// Bound on a file's modification time, in milliseconds either side of zero.
constexpr int64_t maxAbsoluteTimeMs = (int64_t) 1 << 53;

enum Flags : juce::uint8
{
    cueSetFlag = 1,
    matchAppliedFlag = 2,
    blindModeFlag = 4,
    followHostFlag = 8,
    // All four defined bits; decode rejects a flags byte with any other bit set.
    knownFlags = 15
};

/** Reads little-endian fields from a byte range; once a read runs past the end it fails, and
    every later read fails too and yields zero. */
class Reader
{
public:
    Reader (const juce::uint8* start, size_t length)
        : data (start)
        , size (length)
    {
    }

    bool failed() const { return hasFailed; }
    bool atEnd() const { return position == size; }

    const juce::uint8* take (size_t count)
    {
        // The check is written as count > size - position so that position + count can never wrap
        // around. Once a read has failed, every later read fails too, even a small one that would
        // fit.
        if (hasFailed || count > size - position)
        {
            hasFailed = true;
            return nullptr;
        }

        const auto* bytes = data + position;
        position += count;
        return bytes;
    }

    juce::uint8 u8()
    {
        const auto* p = take (1);
        return p != nullptr ? *p : 0;
    }

    juce::uint16 u16()
    {
        const auto* p = take (2);
        return p != nullptr ? juce::ByteOrder::littleEndianShort (p) : 0;
    }

    juce::uint32 u32()
    {
        const auto* p = take (4);
        return p != nullptr ? juce::ByteOrder::littleEndianInt (p) : 0;
    }

    int64_t i64()
    {
        const auto* p = take (8);
        return p != nullptr ? (int64_t) juce::ByteOrder::littleEndianInt64 (p) : 0;
    }

    double f64()
    {
        // Reads the eight bytes as an integer and copies its bits into a double. This matches how
        // writeDouble stores a double's bits in little-endian order.
        const auto bits = (juce::uint64) i64();
        double value = 0.0;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    float f32()
    {
        const auto bits = u32();
        float value = 0.0f;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

private:
    const juce::uint8* data;
    size_t size;
    size_t position = 0;
    bool hasFailed = false;
};

bool isPosition (int64_t value)
{
    // Accepts 0 to 2^40 samples inclusive.
    return value >= 0 && value <= maxTimelineSamples;
}
bool isSignedPosition (int64_t value)
{
    return value >= -maxTimelineSamples && value <= maxTimelineSamples;
}

bool isRowOrder (const std::vector<int>& order)
{
    if (order.empty())
        return true;

    // A non-empty order must be a permutation of the slots 0 to 9. Sorting a copy and comparing
    // each entry with its index rejects both gaps and duplicates: a 0 given twice sorts to {0, 0,
    // 2, ...}, which fails at index 1.
    if (order.size() != (size_t) SessionState::numSlots)
        return false;

    auto sorted = order;
    std::sort (sorted.begin(), sorted.end());

    for (int i = 0; i < SessionState::numSlots; ++i)
        if (sorted[(size_t) i] != i)
            return false;

    return true;
}

bool isValidTrack (const SessionState::Track& track)
{
    // The slot is checked first, before any caller uses it as an array index. The file size may be
    // 0 to 2^56, and the modification time must lie within ±2^53 ms.
    return track.slot >= 0 && track.slot < SessionState::numSlots && isSignedPosition (track.offset) && track.fileSize >= 0 && track.fileSize <= maxFileSize && track.modificationTimeMs >= -maxAbsoluteTimeMs && track.modificationTimeMs <= maxAbsoluteTimeMs && isPlainAbsolutePath (track.path);
}

void writeU16 (juce::MemoryOutputStream& out, int value)
{
    // Going through uint16 keeps values up to 65535 as their two low bytes. Paths are capped at
    // maxPathBytes, so a path length always fits.
    out.writeShort ((short) (juce::uint16) value);
}
} // namespace

bool isPlainAbsolutePath (const juce::String& path)
{
    const auto bytes = path.getNumBytesAsUTF8();

    if (path.isEmpty() || bytes > maxPathBytes || ! juce::File::isAbsolutePath (path))
        return false;

    // Rejects C0 control characters and DEL.
    for (auto c : path)
        if (c < 0x20 || c == 0x7f)
            return false;

    const auto separator = juce::String::charToString (juce::File::getSeparatorChar());
    // Empty quote characters, so every separator splits, and consecutive separators give empty
    // parts. For example, "/a/b" gives {"", "a", "b"}, and "\\host\share" gives {"", "", "host",
    // "share"}.
    const auto parts = juce::StringArray::fromTokens (path, separator, {});

    // The root gives leading empty parts ("/a" on POSIX, a network share's "\\host" on Windows);
    // past the first named part, every part is a name.
    bool named = false;

    for (int i = 0; i < parts.size(); ++i)
    {
        const auto& part = parts[i];

        if (part.isEmpty())
        {
            // An empty part after a name is a doubled or trailing separator. An empty part at
            // index 2 or later means more than two leading separators. Either way the path is
            // rejected.
            if (named || i >= 2)
                return false;

            continue;
        }

        if (part == "." || part == "..")
            return false;

        named = true;
    }

    // A trailing separator names a folder, never a file.
    return named && ! path.endsWith (separator);
}

bool isValid (const SessionState& state)
{
    // Written as a negation so that a NaN rate, for which every comparison is false, is rejected.
    if (! (state.sampleRate >= minSampleRate && state.sampleRate <= maxSampleRate))
        return false;

    if (state.tracks.size() > (size_t) SessionState::numSlots)
        return false;

    // Marks each slot a track has already claimed, so two tracks in one slot are rejected. The
    // track's slot is range-checked by isValidTrack before it indexes this array.
    bool slotTaken[SessionState::numSlots] = {};

    for (const auto& track : state.tracks)
    {
        if (! isValidTrack (track) || slotTaken[track.slot])
            return false;

        slotTaken[track.slot] = true;
    }

    // A loop is either exactly 0 to 0, meaning none, or a non-empty range within the timeline. Any
    // other pair, such as 5 to 5, is invalid.
    const auto loopIsNone = state.loopStart == 0 && state.loopEnd == 0;
    const auto loopIsRange = isPosition (state.loopStart) && isPosition (state.loopEnd) && state.loopStart < state.loopEnd;

    return state.rowCount >= 0 && state.rowCount <= SessionState::numSlots && state.selectedSlot >= -1 && state.selectedSlot < SessionState::numSlots && isPosition (state.cuePosition) && (loopIsNone || loopIsRange) && std::isfinite (state.outputGain) && state.outputGain >= 0.0f && state.outputGain <= maxOutputGain && isSignedPosition (state.hostStartPosition) && isRowOrder (state.rowOrder);
}

juce::MemoryBlock encode (const SessionState& state)
{
    if (! isValid (state))
        return {};

    // The body is written first so that its length is known for the header.
    juce::MemoryOutputStream body;
    body.writeDouble (state.sampleRate);
    body.writeByte ((char) ((state.cueSet ? cueSetFlag : 0) | (state.matchApplied ? matchAppliedFlag : 0) | (state.blindMode ? blindModeFlag : 0) | (state.followHostTransport ? followHostFlag : 0)));
    // Through int8, a selected slot of -1 is written as the byte 0xFF.
    body.writeByte ((char) (juce::int8) state.selectedSlot);
    body.writeByte ((char) state.rowCount);
    body.writeInt64 (state.cuePosition);
    body.writeInt64 (state.loopStart);
    body.writeInt64 (state.loopEnd);
    body.writeFloat (state.outputGain);
    body.writeInt64 (state.hostStartPosition);

    // Count bytes fit in one byte because isValid limits both lists to ten entries.
    body.writeByte ((char) state.rowOrder.size());

    for (auto slot : state.rowOrder)
        body.writeByte ((char) slot);

    body.writeByte ((char) state.tracks.size());

    for (const auto& track : state.tracks)
    {
        const auto path = track.path.toRawUTF8();
        const auto pathBytes = track.path.getNumBytesAsUTF8();
        body.writeByte ((char) track.slot);
        body.writeInt64 (track.offset);
        body.writeInt64 (track.fileSize);
        body.writeInt64 (track.modificationTimeMs);
        writeU16 (body, (int) pathBytes);
        body.write (path, pathBytes);
    }

    juce::MemoryOutputStream block;
    block.write (magic, sizeof (magic));
    block.writeInt ((int) currentVersion);
    block.writeInt ((int) body.getDataSize());
    block << body.getMemoryBlock();
    return block.getMemoryBlock();
}

std::optional<SessionState> decode (const void* data, size_t size)
{
    if (data == nullptr || size < headerBytes || size > maxBlockBytes)
        return {};

    Reader in (static_cast<const juce::uint8*> (data), size);

    // size is at least headerBytes, so this four-byte take cannot fail and memcmp never gets a
    // null pointer.
    if (std::memcmp (in.take (sizeof (magic)), magic, sizeof (magic)) != 0)
        return {};

    // The body length must match the bytes actually given. A 12-byte header with a 70-byte body
    // arrives as 82 bytes and must say 70. This rejects both truncated and padded blocks.
    if (in.u32() != currentVersion || in.u32() != size - headerBytes)
        return {};

    SessionState state;
    state.sampleRate = in.f64();
    const auto flags = in.u8();
    // Reads the byte back through int8, so 0xFF returns as -1.
    state.selectedSlot = (int) (juce::int8) in.u8();
    state.rowCount = in.u8();
    state.cuePosition = in.i64();
    state.loopStart = in.i64();
    state.loopEnd = in.i64();
    state.outputGain = in.f32();
    state.hostStartPosition = in.i64();

    // The flags are checked only after all the fixed fields are read. A failure in those reads
    // leaves zeros, which the final check rejects in any case.
    if ((flags & ~knownFlags) != 0)
        return {};

    state.cueSet = (flags & cueSetFlag) != 0;
    state.matchApplied = (flags & matchAppliedFlag) != 0;
    state.blindMode = (flags & blindModeFlag) != 0;
    state.followHostTransport = (flags & followHostFlag) != 0;

    // Counts are checked before anything is reserved for them.
    const auto orderCount = in.u8();

    // Accepts only 0 or ten entries. Whether the ten form a permutation is left to isValid at the
    // end.
    if (orderCount != 0 && orderCount != SessionState::numSlots)
        return {};

    for (int i = 0; i < orderCount; ++i)
        state.rowOrder.push_back (in.u8());

    const auto trackCount = in.u8();

    if (trackCount > SessionState::numSlots)
        return {};

    // Stops early once a read has failed, instead of building tracks out of zeros.
    for (int i = 0; i < trackCount && ! in.failed(); ++i)
    {
        SessionState::Track track;
        track.slot = in.u8();
        track.offset = in.i64();
        track.fileSize = in.i64();
        track.modificationTimeMs = in.i64();
        const auto pathBytes = (size_t) in.u16();

        if (pathBytes == 0 || pathBytes > maxPathBytes)
            return {};

        // take returns null when the block holds fewer bytes than pathBytes.
        const auto* path = reinterpret_cast<const char*> (in.take (pathBytes));

        // Rejects invalid UTF-8 and embedded zero bytes. Both would make the decoded string differ
        // from the bytes given.
        if (path == nullptr || ! juce::CharPointer_UTF8::isValidString (path, (int) pathBytes) || std::memchr (path, 0, pathBytes) != nullptr)
            return {};

        track.path = juce::String::fromUTF8 (path, (int) pathBytes);

        // A path whose bytes do not come back the same would name another file when saved again.
        if (track.path.getNumBytesAsUTF8() != pathBytes)
            return {};

        state.tracks.push_back (std::move (track));
    }

    // Trailing bytes are rejected. isValid then applies the range, duplicate-slot, row-order and
    // path rules to everything read.
    if (in.failed() || ! in.atEnd() || ! isValid (state))
        return {};

    return state;
}
} // namespace SessionStateFormat
