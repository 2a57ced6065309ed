/*
 * Tests sealed blind exports. Each exported file keeps an empty plain name chunk plus a separate
 * sealed chunk whose name opens only with that export's answer key. A fixture exports five slots
 * under a fresh random seal, then saves and reloads the answer key. The tests read the files as
 * bytes, flip or swap bytes at offsets derived from the sealed chunk layout, and check the text,
 * revealed, sealed and warning fields that revealFile returns. Other tests cover the key file's
 * text and permissions, the key an interrupted export leaves, and the parsing of malformed keys.
 */
#include "FakeFolderOpener.h"
#include "RiffBytes.h"
#include "exportfile/AnswerKey.h"
#include "export/BlindExport.h"
#include "exportfile/ExportWavLayout.h"
#include "exportfile/Reveal.h"
#include "exportfile/SealedName.h"
#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
constexpr double rate = 48000.0;

// The names are empty, 1, 5 and 200 characters, and multi-byte UTF-8. numNames must equal the
// number of entries here.
const juce::String names[] = {"", "a", "abcde", juce::String::repeatedString ("n", 200),
                              juce::String::fromUTF8 ("Mo\xcc\x88tley \xe2\x80\x94 \xe6\x9b\xb2.flac")};
constexpr int numNames = 5;

/** The SHA-256 of a file as the system's own tool computes it, apart from the code under test. */
juce::String systemSha256 (const juce::File& file)
{
    // Uses the external sha256sum tool and returns an empty string if it cannot start. Its output
    // is the hex hash, then spaces and the path, so only the part before the first space is kept.
    juce::ChildProcess process;

    if (! process.start (juce::StringArray ("sha256sum", file.getFullPathName())))
        return {};

    return process.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false).trim();
}

/** Where the data of the file's sealed chunk begins: the last chunk of that id, so that
    audio bytes that happen to spell it are passed over. */
size_t sealedDataOffset (const juce::MemoryBlock& bytes, const char* id = SealedName::boundChunkId)
{
    // rfind finds the last occurrence of the id, and adding 8 skips the id and size fields.
    const auto text = std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    return text.rfind (id) + 8;
}

/** Bytes of a sealed chunk's data: export identity, letter, nonce, then the sealed name
    with its tag at the end. */
constexpr size_t letterAt = SealedName::exportIdBytes;
constexpr size_t nonceAt = letterAt + 1;
constexpr size_t sealedAt = nonceAt + SealedName::nonceBytes;
// The sealed name field is 256 bytes, the same field size as the plain name chunk checked below,
// so tagAt lies after the whole padded field.
constexpr size_t fieldBytes = 256;
constexpr size_t tagAt = sealedAt + fieldBytes;

juce::MemoryBlock bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

/** The whole sealed chunk of a file, header included. */
juce::MemoryBlock sealedChunkOf (const juce::MemoryBlock& bytes)
{
    // start is the chunk id. The size at start + 4 leaves out the 8-byte header and any pad, so
    // the pad byte is added back when the size is odd.
    const auto start = sealedDataOffset (bytes) - 8;
    const auto size = 8 + juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + start + 4);
    return juce::MemoryBlock (static_cast<const char*> (bytes.getData()) + start, size + (size & 1));
}

/** The bytes with their sealed chunk replaced by one of the same size. */
juce::MemoryBlock withSealedChunk (juce::MemoryBlock bytes, const juce::MemoryBlock& chunk)
{
    const auto start = sealedDataOffset (bytes) - 8;
    // Overwrites in place, so the new chunk must be the same size as the one it replaces. The file
    // size and all other bytes stay as they were.
    bytes.copyFrom (chunk.getData(), (int) start, chunk.getSize());
    return bytes;
}

juce::File fileOfRow (const juce::File& folder, int row)
{
    // Row 0 is A.wav and row 1 is B.wav, which the later tests rely on.
    return folder.getChildFile (BlindExport::rowLetter (row) + ".wav");
}

class SealedExportTest : public testing::Test
{
protected:
    // Slot s gets 400 + 9*s frames of noise and names[s], so both the lengths and the names differ
    // from file to file.
    void SetUp() override
    {
        for (int s = 0; s < numNames; ++s)
            fillSlot (*processor, s, makeNoise (2, 400 + 9 * s, 0.3f), names[s]);

        ASSERT_TRUE (seal.has_value());
        // Any folder opening the export does goes to the fixture's FakeFolderOpener.
        outcome = exportToFolder (*processor, folder, {}, "", nullptr, &*seal);
        ASSERT_EQ (outcome.written, numNames);
        ASSERT_EQ (outcome.sealedFiles.size(), (size_t) numNames);

        ASSERT_TRUE (keyFile.getParentDirectory().createDirectory());
        // The key is saved and loaded back, so every test works from what a key file on disk
        // holds.
        ASSERT_TRUE ((AnswerKey{*seal, juce::Time::getCurrentTime(), outcome.sealedFiles}.save (keyFile)));
        answerKey = AnswerKey::load (keyFile);
        ASSERT_TRUE (answerKey.has_value());
    }

    FakeFolderOpener opener;
    TemporaryFolder temporary;
    juce::File folder = temporary.file ("Export");
    juce::File keyFile = temporary.file ("Keys").getChildFile ("answer key.txt");
    std::unique_ptr<QuenlarAudioProcessor> processor = makePreparedProcessor (rate);
    // makeRandom may give no key, which SetUp checks before exporting.
    std::optional<SealedName::SealKey> seal = SealedName::SealKey::makeRandom();
    ExportOutcome outcome;
    std::optional<AnswerKey> answerKey;
};
} // namespace

TEST_F (SealedExportTest, EveryFileHasOneSizeAndOlderReadersFindNoName)
{
    // Every file must match the first in size, whatever the length of its name or audio, so sizes
    // give no hint about names.
    const auto firstSize = fileOfRow (folder, 0).getSize();

    for (int row = 0; row < numNames; ++row)
    {
        const auto file = fileOfRow (folder, row);
        SCOPED_TRACE (file.getFileName());
        EXPECT_EQ (file.getSize(), firstSize);

        // The plain name chunk is there, of the export's field size, and holds nothing.
        EXPECT_EQ (processor->readStoredName (file), "");

        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // The plain name chunk is the last 8 + 256 bytes of the file.
        const auto* nameChunk = static_cast<const char*> (bytes.getData()) + bytes.getSize() - 8 - 256;
        EXPECT_EQ (std::string (nameChunk, 4), "qnln");
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (nameChunk + 4), 256u);

        const auto sealedSize = juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + sealedDataOffset (bytes) - 4);
        // Export identity, one letter byte, nonce, tag and the 256-byte sealed field.
        EXPECT_EQ (sealedSize, SealedName::exportIdBytes + 1 + SealedName::nonceBytes + SealedName::macBytes + 256);

        // No byte of the name is readable in the file.
        if (names[row].length() > 3)
        {
            // Names of three characters or fewer are skipped, since such short text could occur by
            // chance in noise.
            EXPECT_EQ (bytes.toString().indexOf (names[row]), -1);
        }
    }
}

TEST_F (SealedExportTest, OnlyItsOwnAnswerKeyRevealsTheNames)
{
    // A key of a different export, with no time and no entries.
    auto otherExport = SealedName::SealKey::makeRandom();
    ASSERT_TRUE (otherExport.has_value());
    const AnswerKey wrongKey{*otherExport, {}, {}};

    auto damagedKey = *answerKey;
    // Flipping one bit of the right key's byte 7 gives a damaged key, which must be told apart
    // from another export's key.
    damagedKey.seal.key[7] ^= 0x01;

    for (int row = 0; row < numNames; ++row)
    {
        const auto file = fileOfRow (folder, row);
        SCOPED_TRACE (file.getFileName());

        // Without a key, the file is only known to be sealed.
        const auto withoutKey = revealFile (processor->getFormatManager(), file, nullptr);
        EXPECT_EQ (withoutKey.text, "Sealed: open its answer key to reveal");
        EXPECT_TRUE (withoutKey.sealed);
        EXPECT_FALSE (withoutKey.revealed);

        const auto withKey = revealFile (processor->getFormatManager(), file, &*answerKey);
        // An empty sealed name opens but counts as not revealed, and shows the no-stored-name
        // text.
        EXPECT_EQ (withKey.text, names[row].isEmpty() ? RevealText::noStoredName : names[row]);
        EXPECT_EQ (withKey.revealed, names[row].isNotEmpty());

        const auto withWrongKey = revealFile (processor->getFormatManager(), file, &wrongKey);
        EXPECT_EQ (withWrongKey.text, RevealText::otherExport);
        EXPECT_FALSE (withWrongKey.revealed);

        const auto withDamagedKey = revealFile (processor->getFormatManager(), file, &damagedKey);
        EXPECT_EQ (withDamagedKey.text, RevealText::damagedKey);
        EXPECT_FALSE (withDamagedKey.revealed);
    }
}

TEST_F (SealedExportTest, AFlippedByteInTheSealedChunkFailsAuthentication)
{
    // Row 3 holds the 200-character name, so offset sealedAt + 250 lies in the padding after the
    // name.
    const auto original = fileOfRow (folder, 3);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (original.loadFileAsData (bytes));
    const auto data = sealedDataOffset (bytes);

    // Each flip lands in a different part of the sealed data, padding included, and each must fail
    // authentication rather than produce some name.
    const std::pair<const char*, size_t> flips[] = {
        {"letter", data + letterAt},
        {"nonce", data + nonceAt + 3},
        {"tag", data + tagAt + 1},
        {"sealed name", data + sealedAt + 2},
        {"sealed padding", data + sealedAt + 250},
    };

    for (const auto& [what, offset] : flips)
    {
        SCOPED_TRACE (what);
        auto tampered = bytes;
        // XOR with 0x10 changes one bit, in a copy of the bytes.
        static_cast<uint8_t*> (tampered.getData())[offset] ^= 0x10;
        const auto file = temporary.file (juce::String ("tampered ") + what + ".wav");
        ASSERT_TRUE (file.replaceWithData (tampered.getData(), tampered.getSize()));

        const auto result = revealFile (processor->getFormatManager(), file, &*answerKey);
        EXPECT_EQ (result.text, RevealText::failedAuthentication);
        EXPECT_FALSE (result.revealed);
        EXPECT_TRUE (result.sealed);
    }
}

TEST_F (SealedExportTest, ASealedNameOpensOnlyInItsOwnFileUnchanged)
{
    // A second export of the same tracks under a key of its own.
    const auto otherFolder = temporary.file ("Other export");
    const auto otherSeal = SealedName::SealKey::makeRandom();
    ASSERT_TRUE (otherSeal.has_value());
    const auto other = exportToFolder (*processor, otherFolder, {}, "", nullptr, &*otherSeal);
    ASSERT_EQ (other.written, numNames);
    const AnswerKey otherKey{*otherSeal, {}, other.sealedFiles};

    const auto a = bytesOf (fileOfRow (folder, 1));
    const auto b = bytesOf (fileOfRow (folder, 2));
    const auto otherA = bytesOf (fileOfRow (otherFolder, 1));

    // writerHeaderBytes + 10 lies inside the audio, which the seal covers.
    auto changedAudio = a;
    static_cast<uint8_t*> (changedAudio.getData())[ExportWavLayout::writerHeaderBytes + 10] ^= 0x01;

    auto changedOutsideTheSeal = a;
    // The last 10 bytes fall inside the plain name chunk's empty 256-byte field, which lies
    // outside the sealed chunk.
    const auto emptyNameAt = changedOutsideTheSeal.getSize() - 10;
    static_cast<uint8_t*> (changedOutsideTheSeal.getData())[emptyNameAt] ^= 0x01;

    // A file as the earlier format sealed it: the name alone in a "qnsl" chunk, then an
    // empty name chunk, behind the audio.
    const auto earlierChunk = SealedName::makeChunk (names[1], fieldBytes, *seal);
    const auto emptyName = ExportWavLayout::makeNameChunk ({}, fieldBytes);
    // build set the RIFF size before the appends, so it is patched at offset 4 to the final size
    // minus 8. swapIfBigEndian keeps the value little-endian on any host.
    auto earlierFile = RiffBytes().fmt().data (600).build();
    earlierFile.append (earlierChunk.getData(), earlierChunk.getSize());
    earlierFile.append (emptyName.getData(), emptyName.getSize());
    const auto riffSize = juce::ByteOrder::swapIfBigEndian ((uint32_t) earlierFile.getSize() - 8);
    earlierFile.copyFrom (&riffSize, 4, 4);

    // Flips the top bit of key byte 0.
    const auto wrongKey = [&]
    {
        auto key = *answerKey;
        key.seal.key[0] ^= 0x80;
        return key;
    }();

    struct Case
    {
        const char* what;
        juce::MemoryBlock bytes;
        const AnswerKey* key;
        juce::String text;
        bool revealed;
        juce::String warning;
    };

    // A sealed chunk moved into any other file fails authentication under its own key, and so does
    // changed audio. Under the other export's key, the expected result is otherExport instead. A
    // change outside the seal still opens the name, as does the earlier format, but both carry the
    // notInKey warning.
    const Case cases[] = {
        {"its own file", a, &*answerKey, names[1], true, {}},
        {"the chunks of A and B swapped", withSealedChunk (a, sealedChunkOf (b)), &*answerKey, RevealText::failedAuthentication, false, {}},
        {"a chunk moved into another export's file, with its key", withSealedChunk (otherA, sealedChunkOf (a)), &*answerKey, RevealText::failedAuthentication, false, {}},
        {"a chunk moved into another export's file, with that export's key", withSealedChunk (otherA, sealedChunkOf (a)), &otherKey, RevealText::otherExport, false, {}},
        {"changed audio", changedAudio, &*answerKey, RevealText::failedAuthentication, false, {}},
        {"a change the seal does not cover", changedOutsideTheSeal, &*answerKey, names[1], true, RevealText::notInKey},
        {"another export's key", a, &otherKey, RevealText::otherExport, false, {}},
        {"a wrong key for this export", a, &wrongKey, RevealText::damagedKey, false, {}},
        {"the earlier sealed format", earlierFile, &*answerKey, names[1], true, RevealText::notInKey},
        {"the earlier sealed format without a key", earlierFile, nullptr, RevealText::sealed, false, {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto file = temporary.file (juce::String ("case ") + c.what + ".wav");
        ASSERT_TRUE (file.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        const auto result = revealFile (processor->getFormatManager(), file, c.key);
        EXPECT_EQ (result.text, c.text);
        EXPECT_EQ (result.revealed, c.revealed);
        EXPECT_EQ (result.warning, c.warning);
        EXPECT_TRUE (result.sealed);
    }
}

TEST_F (SealedExportTest, TheAnswerKeyIsReadableTextWhoseHashesMatchTheFiles)
{
    juce::MemoryBlock raw;
    ASSERT_TRUE (keyFile.loadFileAsData (raw));
    // The key file must be valid UTF-8 throughout, not merely decodable.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (raw.getData()), (int) raw.getSize());
    ASSERT_TRUE (juce::CharPointer_UTF8::isValidString (static_cast<const char*> (raw.getData()), (int) raw.getSize()));

    // The seal key appears in hex after "Key: ".
    EXPECT_TRUE (text.contains ("Key: " + SealedName::toHex (seal->key.data(), seal->key.size())));
    EXPECT_TRUE (text.contains ("Exported: "));

    ASSERT_EQ (answerKey->entries.size(), (size_t) numNames);

    for (int row = 0; row < numNames; ++row)
    {
        const auto& entry = answerKey->entries[(size_t) row];
        const auto file = fileOfRow (folder, row);
        SCOPED_TRACE (file.getFileName());

        EXPECT_EQ (entry.letter, BlindExport::rowLetter (row));
        EXPECT_EQ (entry.fileName, file.getFileName());
        EXPECT_EQ (entry.originalName, names[row]);
        EXPECT_EQ (entry.sha256.length(), 64);
        // Each hash is checked against sha256sum rather than against the code under test.
        EXPECT_EQ (entry.sha256, systemSha256 (file));
        // Entry lines are tab-separated: letter, file name, hash, original name.
        EXPECT_TRUE (text.contains (entry.letter + "\t" + entry.fileName + "\t" + entry.sha256 + "\t" + names[row] + "\n"));
    }
}

namespace
{
int modeOf (const juce::File& file)
{
    struct stat status
    {
    };
    // Returns only the permission bits, or -1 when stat fails, for instance when the file does not
    // exist yet.
    return ::stat (file.getFullPathName().toRawUTF8(), &status) == 0 ? (int) (status.st_mode & 0777) : -1;
}

/** Watches a sealed export as a crash would find it: the answer key on the disk before the
    first file is written and after the first file is finished, then stops the export. */
class InterruptingObserver : public ExportObserver
{
public:
    explicit InterruptingObserver (juce::File keyToWatch)
        : key (std::move (keyToWatch))
    {
    }

    // The first block of audio comes before any file is complete, so the key's mode and contents
    // are captured at that point.
    void framesWritten (int64_t) override
    {
        if (! sawFirstBlock)
        {
            sawFirstBlock = true;
            modeBeforeFirstFile = modeOf (key);
            keyBeforeFirstFile = AnswerKey::load (key);
        }
    }

    void fileFinished (int finished) override
    {
        filesFinished = finished;

        // By the time file 1 is finished, the key must already list it.
        if (finished == 1)
            keyAfterFirstFile = AnswerKey::load (key);
    }

    // Once one file is done the export is told to stop, so later files are never written.
    bool shouldStop() override { return filesFinished >= 1; }

    juce::File key;
    bool sawFirstBlock = false;
    int filesFinished = 0;
    int modeBeforeFirstFile = -1;
    std::optional<AnswerKey> keyBeforeFirstFile, keyAfterFirstFile;
};
} // namespace

TEST (SealedExportAnswerKey, IsPrivateFromTheStartAndRevealsWhatAnInterruptedExportWrote)
{
    const FakeFolderOpener opener;
    const TemporaryFolder temporary;
    const auto folder = temporary.file ("Export");
    const auto keyFile = temporary.file ("key.txt");
    const auto processor = makePreparedProcessor (rate);

    for (int s = 0; s < 3; ++s)
        fillSlot (*processor, s, makeNoise (2, 48000, 0.3f, s + 1), names[s + 2]);

    // A key file that exists readable by all, as a confirmed overwrite in the dialog leaves it.
    ASSERT_TRUE (keyFile.replaceWithText ("old"));
    // 0644 is readable by all. The export must tighten this to 0600 before writing any audio.
    ASSERT_EQ (::chmod (keyFile.getFullPathName().toRawUTF8(), 0644), 0);

    const auto seal = SealedName::SealKey::makeRandom();
    ASSERT_TRUE (seal.has_value());
    ExportRequest request{folder, {}, "", &*seal};
    request.answerKeyFile = keyFile;
    request.exported = juce::Time::getCurrentTime();

    InterruptingObserver observer (keyFile);
    const auto outcome = runExport (*processor, request, &observer);

    // The export stops after A: one file written, B.wav absent, and the key still saved.
    EXPECT_TRUE (outcome.cancelled);
    EXPECT_EQ (outcome.written, 1);
    EXPECT_TRUE (outcome.answerKeySaved);
    EXPECT_FALSE (folder.getChildFile ("B.wav").exists());

    EXPECT_EQ (observer.modeBeforeFirstFile, 0600);
    ASSERT_TRUE (observer.keyBeforeFirstFile.has_value()) << "the key is made before any file";
    EXPECT_TRUE (observer.keyBeforeFirstFile->entries.empty());
    ASSERT_TRUE (observer.keyAfterFirstFile.has_value());
    ASSERT_EQ (observer.keyAfterFirstFile->entries.size(), 1u) << "each file is listed as soon as it is written";

    // What a crash right after the first file would have left reveals that file.
    const auto first = folder.getChildFile ("A.wav");
    // The key as it stood right after A already opens that file.
    EXPECT_EQ (revealFile (processor->getFormatManager(), first, &*observer.keyAfterFirstFile).text, names[2]);

    EXPECT_EQ (modeOf (keyFile), 0600);
    // The key of the stopped export says it is incomplete, yet it still reveals A without a
    // warning.
    EXPECT_TRUE (keyFile.loadFileAsString().contains ("Status: incomplete"));
    const auto finalKey = AnswerKey::load (keyFile);
    ASSERT_TRUE (finalKey.has_value());
    EXPECT_EQ (revealFile (processor->getFormatManager(), first, &*finalKey).text, names[2]);
    EXPECT_TRUE (revealFile (processor->getFormatManager(), first, &*finalKey).warning.isEmpty());

    // An export that runs to its end marks its key complete.
    const auto wholeKey = temporary.file ("whole key.txt");
    request.answerKeyFile = wholeKey;
    // The same request with a new key path and no observer, so all three files are written.
    const auto whole = runExport (*processor, request);
    EXPECT_EQ (whole.written, 3);
    EXPECT_TRUE (whole.answerKeySaved);
    EXPECT_EQ (modeOf (wholeKey), 0600);
    EXPECT_TRUE (wholeKey.loadFileAsString().contains ("Status: complete")) << wholeKey.loadFileAsString();
    EXPECT_EQ (AnswerKey::load (wholeKey)->entries.size(), 3u);
}

TEST (SealedExportAnswerKey, AKeyThatCannotBeSavedSealsNothing)
{
    const FakeFolderOpener opener;
    const TemporaryFolder temporary;
    const auto folder = temporary.file ("Export");
    const auto processor = makePreparedProcessor (rate);
    fillSlot (*processor, 0, makeNoise (2, 4800), "first.wav");

    const auto seal = SealedName::SealKey::makeRandom();
    ASSERT_TRUE (seal.has_value());
    ExportRequest request{folder, {}, "", &*seal};
    // The parent folder does not exist, so the key cannot be saved, and no audio may be written
    // without it.
    request.answerKeyFile = temporary.file ("no such folder").getChildFile ("key.txt");

    const auto outcome = runExport (*processor, request);
    EXPECT_EQ (outcome.written, 0);
    EXPECT_FALSE (outcome.answerKeySaved);
    EXPECT_EQ (outcome.failedFiles, juce::StringArray ("The answer key"));
    EXPECT_FALSE (folder.getChildFile ("A.wav").exists());
}

TEST (AnswerKey, TextWithoutAWellFormedKeyIsNoAnswerKey)
{
    auto seal = SealedName::SealKey::makeRandom();
    ASSERT_TRUE (seal.has_value());
    // A minimal valid key with one entry, whose hash is 64 hex characters.
    const auto good = AnswerKey{*seal, juce::Time::getCurrentTime(), {{"A", "A.wav", juce::String::repeatedString ("ab", 32), "x.wav"}}}.toText();
    ASSERT_TRUE (AnswerKey::parse (good).has_value());

    const auto keyHex = SealedName::toHex (seal->key.data(), seal->key.size());
    // Each variant breaks one required part: the key shortened by one byte (two hex digits), a
    // non-hex digit, or a misspelled Key or Export label.
    const std::pair<const char*, juce::String> broken[] = {
        {"plain text", "just some notes\n"},
        {"empty", ""},
        {"key cut short", good.replace (keyHex, keyHex.dropLastCharacters (2))},
        {"key not hex", good.replace (keyHex, keyHex.replaceSection (10, 1, "z"))},
        {"no key line", good.replace ("Key: ", "Kay: ")},
        {"no export line", good.replace ("Export: ", "Exprt: ")},
    };

    for (const auto& [what, text] : broken)
        EXPECT_FALSE (AnswerKey::parse (text).has_value()) << what;

    // As bytes, a key is read only when it is well-formed UTF-8 throughout.
    const juce::MemoryBlock goodBytes (good.toRawUTF8(), good.getNumBytesAsUTF8());
    EXPECT_TRUE (AnswerKey::parse (goodBytes).has_value());

    const std::pair<const char*, juce::MemoryBlock> badBytes[] = {
        {"a lead byte without its continuation", juce::MemoryBlock ("\xec\xec", 2)},
        {"a zero byte", juce::MemoryBlock ("\0", 1)},
        {"an overlong form", juce::MemoryBlock ("\xc0\xaf", 2)},
        {"a cut-off sequence", juce::MemoryBlock ("\xe2\x82", 2)},
    };

    // Each bad sequence is appended after a valid key, so one bad spot anywhere rejects the whole
    // text.
    for (const auto& [what, bytes] : badBytes)
    {
        auto key = goodBytes;
        key.append (bytes.getData(), bytes.getSize());
        EXPECT_FALSE (AnswerKey::parse (key).has_value()) << what;
    }
}

TEST (AnswerKey, TheDefaultPlaceIsTheDocumentsFolder)
{
    // juce::Time takes a zero-based month, so the file name shows a month one higher than the
    // argument. The time of day appears as six digits without separators.
    const auto file = defaultAnswerKeyFile (juce::Time (2026, 11, 13, 7, 5, 9));
    EXPECT_EQ (file.getParentDirectory(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    EXPECT_EQ (file.getFileName(), "Quenlar answer key 2026-12-13 070509.txt");
}
