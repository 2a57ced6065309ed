/*
 * Tests the binary session-state format: a state built by fullState is encoded, read back, cut
 * short, or has single bytes overwritten, and decode must give either the same state or nothing.
 * The offset table and the put helpers let a test overwrite one field of a real encoded block in
 * place. oneTrackBlock is the starting point for every damage case, and withPathBytes rebuilds its
 * tail when a path of another length is needed. isValid and isPlainAbsolutePath are also checked
 * directly.
 */
#include "sessionstate/SessionStateFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace
{
// Where the fields of a block with a full row order and one track lie (see SessionStateFormat.h).
constexpr size_t versionAt = 4;
// The first 12 bytes hold a leading tag, the version and the body length; the body length counts
// every byte after them, which is why withPathBytes writes size - 12.
constexpr size_t bodyLengthAt = 8;
constexpr size_t rateAt = 12;
// After the eight-byte rate at 12 come three single bytes (flags, selection, row count), so the
// first 64-bit field starts at 23.
constexpr size_t flagsAt = 20;
constexpr size_t selectedAt = 21;
constexpr size_t rowCountAt = 22;
constexpr size_t cueAt = 23;
constexpr size_t loopStartAt = 31;
constexpr size_t loopEndAt = 39;
constexpr size_t gainAt = 47;
// The gain is a four-byte float, so the host start follows at 47 + 4 = 51.
constexpr size_t hostStartAt = 51;
constexpr size_t orderCountAt = 59;
// The row order is ten one-byte entries, 60 to 69, so the track count lands at 70.
constexpr size_t orderAt = 60;
constexpr size_t trackCountAt = 70;
constexpr size_t trackSlotAt = 71;
constexpr size_t trackOffsetAt = 72;
constexpr size_t trackSizeAt = 80;
constexpr size_t trackTimeAt = 88;
constexpr size_t pathLengthAt = 96;
// The path length is two bytes, low byte first, so the path's bytes start at 96 + 2 = 98 and run
// to the block's end.
constexpr size_t pathAt = 98;

// Builds under the temp directory so the path is absolute on every platform, which isValid
// requires (see the "relative path" case).
const juce::String pathOf (const juce::String& name)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name).getFullPathName();
}

// Every field is set away from its default, with a non-ASCII path, a path with a space, negative
// values and a 13-digit number, so a round trip would show any field that is dropped or truncated.
SessionState fullState()
{
    SessionState state;
    state.sampleRate = 44100.0;
    state.tracks.push_back ({3, pathOf ("Räume/reference.flac"), 123456789, 1700000000123, -4410});
    state.tracks.push_back ({0, pathOf ("mix b.wav"), 42, 1, 22050});
    state.rowCount = 4;
    state.selectedSlot = 3;
    state.cueSet = true;
    state.cuePosition = 88200;
    state.loopStart = 44100;
    state.loopEnd = 441000;
    state.matchApplied = true;
    state.outputGain = 0.625f;
    state.blindMode = true;
    state.rowOrder = {3, 0, 2, 1, 4, 5, 6, 7, 8, 9};
    state.followHostTransport = true;
    state.hostStartPosition = -96000;
    return state;
}

/** A block whose layout the offsets above describe: a full row order and one track. */
juce::MemoryBlock oneTrackBlock()
{
    auto state = fullState();
    // Dropping the second track leaves the first track's path as the last bytes of the block,
    // which the tail offsets and withPathBytes depend on.
    state.tracks.resize (1);
    return SessionStateFormat::encode (state);
}

void put64 (juce::MemoryBlock& block, size_t at, int64_t value)
{
    // Writes in little-endian order whatever the host's order; copyFrom overwrites eight bytes in
    // place without moving later data.
    const auto little = juce::ByteOrder::swapIfBigEndian ((juce::uint64) value);
    block.copyFrom (&little, (int) at, 8);
}

void put32 (juce::MemoryBlock& block, size_t at, juce::uint32 value)
{
    const auto little = juce::ByteOrder::swapIfBigEndian (value);
    block.copyFrom (&little, (int) at, 4);
}

void putFloat (juce::MemoryBlock& block, size_t at, float value)
{
    juce::uint32 bits = 0;
    // Copies the bit pattern rather than converting, so NaN and infinity reach the block exactly.
    std::memcpy (&bits, &value, 4);
    put32 (block, at, bits);
}

void putDouble (juce::MemoryBlock& block, size_t at, double value)
{
    juce::uint64 bits = 0;
    std::memcpy (&bits, &value, 8);
    put64 (block, at, (int64_t) bits);
}

/** Replaces the single track's path with raw bytes, keeping the header's length right. */
juce::MemoryBlock withPathBytes (const void* bytes, size_t count)
{
    auto block = oneTrackBlock();
    // Cuts the block just before the old path and appends the new bytes. For example,
    // "music/a.wav" (11 bytes) gives a 109-byte block, a length field of 11 and a body length of
    // 97.
    block.setSize (pathAt);
    block.append (bytes, count);
    const auto length = (juce::uint16) count;
    block[pathLengthAt] = (char) (length & 0xff);
    block[pathLengthAt + 1] = (char) (length >> 8);
    // The body length is updated so the block fails only because of the path, not because of a
    // size mismatch.
    put32 (block, bodyLengthAt, (juce::uint32) (block.getSize() - 12));
    return block;
}

std::optional<SessionState> decodeBlock (const juce::MemoryBlock& block)
{
    return SessionStateFormat::decode (block.getData(), block.getSize());
}
} // namespace

TEST (SessionStateFormat, RoundTripsEveryField)
{
    // A default SessionState is included, so the defaults must themselves be valid and survive a
    // round trip.
    for (const auto& state : {fullState(), SessionState()})
    {
        const auto block = SessionStateFormat::encode (state);
        ASSERT_GT (block.getSize(), 0u);

        const auto decoded = decodeBlock (block);
        ASSERT_TRUE (decoded.has_value());
        EXPECT_TRUE (*decoded == state);
    }
}

TEST (SessionStateFormat, TheOffsetsOfTheDamageTableMatchTheWrittenBlock)
{
    const auto block = oneTrackBlock();
    const auto path = fullState().tracks[0].path;
    const auto* bytes = static_cast<const char*> (block.getData());

    // Checks the whole offset table at once: with one track, the block ends exactly at 98 plus the
    // path's UTF-8 bytes.
    ASSERT_EQ (block.getSize(), pathAt + path.getNumBytesAsUTF8());
    EXPECT_EQ (bytes[trackSlotAt], 3);
    // The first row order entry is 3, as fullState sets rowOrder[0]; the cast keeps the byte
    // unsigned.
    EXPECT_EQ ((juce::uint8) bytes[orderAt], 3);
    EXPECT_EQ (juce::String::fromUTF8 (bytes + pathAt, (int) (block.getSize() - pathAt)), path);
    EXPECT_TRUE (decodeBlock (block).has_value());
}

TEST (SessionStateFormat, AFullSessionStaysSmall)
{
    auto state = fullState();
    state.tracks.clear();

    // One track per slot, each with a long path and large numbers, is close to the largest valid
    // state, so the 2048-byte bound covers any realistic session.
    for (int slot = 0; slot < SessionState::numSlots; ++slot)
        state.tracks.push_back ({slot, pathOf ("a fairly long folder name/another one/track " + juce::String (slot) + ".flac"), 1 << 30, 1700000000000, 0});

    const auto block = SessionStateFormat::encode (state);
    EXPECT_GT (block.getSize(), 0u);
    EXPECT_LT (block.getSize(), 2048u);
}

TEST (SessionStateFormat, RefusesToWriteAnInvalidState)
{
    // Each case breaks one rule of an otherwise valid state, so a refusal can only come from that
    // rule.
    const std::vector<std::pair<const char*, std::function<void (SessionState&)>>> cases{
        {"rate zero", [] (SessionState& s)
         { s.sampleRate = 0.0; }},
        {"rate NaN", [] (SessionState& s)
         { s.sampleRate = std::nan (""); }},
        {"relative path", [] (SessionState& s)
         { s.tracks[0].path = "music/a.wav"; }},
        {"two tracks in a slot", [] (SessionState& s)
         { s.tracks[1].slot = s.tracks[0].slot; }},
        {"slot ten", [] (SessionState& s)
         { s.tracks[0].slot = 10; }},
        {"row order not a permutation", [] (SessionState& s)
         { s.rowOrder[0] = s.rowOrder[1]; }},
        {"short row order", [] (SessionState& s)
         { s.rowOrder.resize (9); }},
        {"infinite gain", [] (SessionState& s)
         { s.outputGain = std::numeric_limits<float>::infinity(); }},
        {"reversed loop", [] (SessionState& s)
         { std::swap (s.loopStart, s.loopEnd); }},
        {"selection eleven", [] (SessionState& s)
         { s.selectedSlot = 11; }},
    };

    for (const auto& [name, damage] : cases)
    {
        auto state = fullState();
        damage (state);
        EXPECT_FALSE (SessionStateFormat::isValid (state)) << name;
        // encode reports a refusal with an empty block instead of writing bytes that decode would
        // reject.
        EXPECT_EQ (SessionStateFormat::encode (state).getSize(), 0u) << name;
    }
}

TEST (SessionStateFormat, NoPrefixOfABlockDecodes)
{
    const auto block = SessionStateFormat::encode (fullState());

    // Every shorter length is tried, including zero, so decode must check the declared body length
    // against the bytes it is given before reading any field.
    for (size_t length = 0; length < block.getSize(); ++length)
        EXPECT_FALSE (SessionStateFormat::decode (block.getData(), length).has_value()) << length;
}

TEST (SessionStateFormat, DamagedBlocksDecodeToNothing)
{
    // Cases include a trailing byte both with and without an updated body length, so a consistent
    // length alone is not enough and the last path must end exactly at the block's end; a count of
    // two tracks with one present, which runs out of bytes; and a start equal to the end of the
    // loop, which is refused as well as a reversed one.
    const std::vector<std::pair<const char*, std::function<void (juce::MemoryBlock&)>>> cases{
        {"what earlier versions saved: nothing", [] (juce::MemoryBlock& b)
         { b.reset(); }},
        {"foreign magic", [] (juce::MemoryBlock& b)
         { b[0] = '<'; }},
        {"a newer version", [] (juce::MemoryBlock& b)
         { put32 (b, versionAt, SessionStateFormat::currentVersion + 1); }},
        {"version zero", [] (juce::MemoryBlock& b)
         { put32 (b, versionAt, 0); }},
        {"body length too long", [] (juce::MemoryBlock& b)
         { put32 (b, bodyLengthAt, (juce::uint32) b.getSize()); }},
        {"a trailing byte", [] (juce::MemoryBlock& b)
         { b.append ("x", 1); }},
        {"trailing byte counted", [] (juce::MemoryBlock& b)
         { b.append ("x", 1); put32 (b, bodyLengthAt, (juce::uint32) b.getSize() - 12); }},
        {"rate negative", [] (juce::MemoryBlock& b)
         { putDouble (b, rateAt, -48000.0); }},
        {"rate infinite", [] (juce::MemoryBlock& b)
         { putDouble (b, rateAt, std::numeric_limits<double>::infinity()); }},
        {"rate NaN", [] (juce::MemoryBlock& b)
         { putDouble (b, rateAt, std::nan ("")); }},
        {"rate absurd", [] (juce::MemoryBlock& b)
         { putDouble (b, rateAt, 1.0e12); }},
        {"unknown flag", [] (juce::MemoryBlock& b)
         { b[flagsAt] = (char) 0x10; }},
        {"selection ten", [] (juce::MemoryBlock& b)
         { b[selectedAt] = 10; }},
        {"selection minus two", [] (juce::MemoryBlock& b)
         { b[selectedAt] = (char) -2; }},
        {"row count eleven", [] (juce::MemoryBlock& b)
         { b[rowCountAt] = 11; }},
        {"cue negative", [] (juce::MemoryBlock& b)
         { put64 (b, cueAt, -1); }},
        {"cue past any timeline", [] (juce::MemoryBlock& b)
         { put64 (b, cueAt, SessionStateFormat::maxTimelineSamples + 1); }},
        {"cue at int64 max", [] (juce::MemoryBlock& b)
         { put64 (b, cueAt, std::numeric_limits<int64_t>::max()); }},
        {"loop reversed", [] (juce::MemoryBlock& b)
         { put64 (b, loopStartAt, 500000); }},
        {"loop negative", [] (juce::MemoryBlock& b)
         { put64 (b, loopStartAt, -10); }},
        {"loop empty but not none", [] (juce::MemoryBlock& b)
         { put64 (b, loopStartAt, 1000); put64 (b, loopEndAt, 1000); }},
        {"gain NaN", [] (juce::MemoryBlock& b)
         { putFloat (b, gainAt, std::nanf ("")); }},
        {"gain negative", [] (juce::MemoryBlock& b)
         { putFloat (b, gainAt, -0.5f); }},
        {"gain huge", [] (juce::MemoryBlock& b)
         { putFloat (b, gainAt, 1.0e30f); }},
        {"host start past any timeline", [] (juce::MemoryBlock& b)
         { put64 (b, hostStartAt, std::numeric_limits<int64_t>::min()); }},
        {"row order of five", [] (juce::MemoryBlock& b)
         { b[orderCountAt] = 5; }},
        {"row order of 255", [] (juce::MemoryBlock& b)
         { b[orderCountAt] = (char) 255; }},
        {"row order repeats a slot", [] (juce::MemoryBlock& b)
         { b[orderAt + 1] = b[orderAt]; }},
        {"row order names slot 200", [] (juce::MemoryBlock& b)
         { b[orderAt] = (char) 200; }},
        {"eleven tracks", [] (juce::MemoryBlock& b)
         { b[trackCountAt] = 11; }},
        {"255 tracks", [] (juce::MemoryBlock& b)
         { b[trackCountAt] = (char) 255; }},
        {"two tracks counted, one there", [] (juce::MemoryBlock& b)
         { b[trackCountAt] = 2; }},
        {"track in slot ten", [] (juce::MemoryBlock& b)
         { b[trackSlotAt] = 10; }},
        {"offset past any timeline", [] (juce::MemoryBlock& b)
         { put64 (b, trackOffsetAt, std::numeric_limits<int64_t>::min()); }},
        {"file size negative", [] (juce::MemoryBlock& b)
         { put64 (b, trackSizeAt, -1); }},
        {"file time absurd", [] (juce::MemoryBlock& b)
         { put64 (b, trackTimeAt, std::numeric_limits<int64_t>::max()); }},
        {"path length past the end", [] (juce::MemoryBlock& b)
         { b[pathLengthAt] = (char) 0xff; b[pathLengthAt + 1] = 0x7f; }},
        {"path length zero", [] (juce::MemoryBlock& b)
         { b = withPathBytes ("", 0); }},
        {"relative path", [] (juce::MemoryBlock& b)
         { b = withPathBytes ("music/a.wav", 11); }},
        {"path climbing out", [] (juce::MemoryBlock& b)
         { b = withPathBytes ("/music/../../etc/passwd", 23); }},
        {"path with a dot part", [] (juce::MemoryBlock& b)
         { b = withPathBytes ("/music/./a.wav", 14); }},
        {"path with a doubled separator", [] (juce::MemoryBlock& b)
         { b = withPathBytes ("/music//a.wav", 13); }},
        {"path naming a folder", [] (juce::MemoryBlock& b)
         { b = withPathBytes ("/music/", 7); }},
        {"path of the root", [] (juce::MemoryBlock& b)
         { b = withPathBytes ("/", 1); }},
        {"path with a NUL", [] (juce::MemoryBlock& b)
         { b = withPathBytes ("/music/a\0.wav", 13); }},
        {"path with a newline", [] (juce::MemoryBlock& b)
         { b = withPathBytes ("/music/a\n.wav", 13); }},
        {"path not UTF-8", [] (juce::MemoryBlock& b)
         { b = withPathBytes ("/music/\xff\xfe.wav", 13); }},
        {"path with an overlong UTF-8 slash", [] (juce::MemoryBlock& b)
         { b = withPathBytes ("/music/\xc0\xaf.wav", 13); }},
        {"path too long", [] (juce::MemoryBlock& b)
         {
             // A leading slash plus maxPathBytes letters makes a path one byte over the limit that
             // is otherwise plain.
             juce::String long_ ("/");
             long_ += juce::String::repeatedString ("a", (int) SessionStateFormat::maxPathBytes);
             b = withPathBytes (long_.toRawUTF8(), long_.getNumBytesAsUTF8());
         }},
        {"over the size cap", [] (juce::MemoryBlock& b)
         {
             // Growing the block fills the new bytes with zeros, and the body length is then
             // corrected, so only the size cap can reject it.
             b.setSize (SessionStateFormat::maxBlockBytes + 1, true);
             put32 (b, bodyLengthAt, (juce::uint32) b.getSize() - 12);
         }},
    };

    // Confirms the undamaged block decodes, so each failure below comes from its damage.
    ASSERT_TRUE (decodeBlock (oneTrackBlock()).has_value());

    for (const auto& [name, damage] : cases)
    {
        auto block = oneTrackBlock();
        damage (block);
        EXPECT_FALSE (decodeBlock (block).has_value()) << name;
    }
}

TEST (SessionStateFormat, ForeignFormatsDecodeToNothing)
{
    // An XML document with an external entity, a JSON list of paths, a four-byte text, and that
    // text repeated 100 times; none of these is an encoded block.
    const juce::StringArray foreign{
        "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><x>&e;</x>",
        "{\"tracks\": [\"/etc/passwd\"]}",
        "QNLS",
        juce::String::repeatedString ("QNLS", 100),
    };

    for (const auto& text : foreign)
        EXPECT_FALSE (SessionStateFormat::decode (text.toRawUTF8(), text.getNumBytesAsUTF8()).has_value()) << text;

    // A null pointer with a nonzero size must give nothing rather than being read.
    EXPECT_FALSE (SessionStateFormat::decode (nullptr, 100).has_value());
}

TEST (SessionStateFormat, PlainAbsolutePaths)
{
    EXPECT_TRUE (SessionStateFormat::isPlainAbsolutePath (pathOf ("a.wav")));
    EXPECT_TRUE (SessionStateFormat::isPlainAbsolutePath (pathOf ("with space/ünïcode ✓.flac")));
    // Dots inside a file name are allowed; only whole "." or ".." parts are refused, as the two
    // cases below show.
    EXPECT_TRUE (SessionStateFormat::isPlainAbsolutePath (pathOf ("..dots..are fine.wav")));
    EXPECT_FALSE (SessionStateFormat::isPlainAbsolutePath (""));
    EXPECT_FALSE (SessionStateFormat::isPlainAbsolutePath ("a.wav"));
    EXPECT_FALSE (SessionStateFormat::isPlainAbsolutePath (pathOf ("x") + "/../a.wav"));
    EXPECT_FALSE (SessionStateFormat::isPlainAbsolutePath (pathOf ("x") + "/./a.wav"));
    // A tab is refused like the newline in the decode cases, even inside an otherwise absolute
    // path.
    EXPECT_FALSE (SessionStateFormat::isPlainAbsolutePath (pathOf ("tab\there.wav")));
}
