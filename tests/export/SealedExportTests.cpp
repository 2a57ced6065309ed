#include "FakeFolderOpener.h"
#include "export/AnswerKey.h"
#include "export/BlindExport.h"
#include "export/Reveal.h"
#include "export/SealedName.h"
#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;

const juce::String names[] = {"", "a", "abcde", juce::String::repeatedString ("n", 200),
                              juce::String::fromUTF8 ("Mo\xcc\x88tley \xe2\x80\x94 \xe6\x9b\xb2.flac")};
constexpr int numNames = 5;

/** The SHA-256 of a file as the system's own tool computes it, apart from the code under test. */
juce::String systemSha256 (const juce::File& file)
{
    juce::ChildProcess process;

    if (! process.start (juce::StringArray ("sha256sum", file.getFullPathName())))
        return {};

    return process.readAllProcessOutput().upToFirstOccurrenceOf (" ", false, false).trim();
}

/** Where the data of the file's sealed chunk begins. */
size_t sealedDataOffset (const juce::MemoryBlock& bytes)
{
    const auto text = std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    return text.find (SealedName::chunkId) + 8;
}

juce::File fileOfRow (const juce::File& folder, int row)
{
    return folder.getChildFile (BlindExport::rowLetter (row) + ".wav");
}

class SealedExportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (int s = 0; s < numNames; ++s)
            fillSlot (*processor, s, makeNoise (2, 400 + 9 * s, 0.3f), names[s]);

        ASSERT_TRUE (seal.has_value());
        outcome = exportToFolder (*processor, folder, {}, "", nullptr, &*seal);
        ASSERT_EQ (outcome.written, numNames);
        ASSERT_EQ (outcome.sealedFiles.size(), (size_t) numNames);

        ASSERT_TRUE (keyFile.getParentDirectory().createDirectory());
        ASSERT_TRUE ((AnswerKey{*seal, juce::Time::getCurrentTime(), outcome.sealedFiles}.save (keyFile)));
        answerKey = AnswerKey::load (keyFile);
        ASSERT_TRUE (answerKey.has_value());
    }

    FakeFolderOpener opener;
    TemporaryFolder temporary;
    juce::File folder = temporary.file ("Export");
    juce::File keyFile = temporary.file ("Keys").getChildFile ("answer key.txt");
    std::unique_ptr<QuenlarAudioProcessor> processor = makePreparedProcessor (rate);
    std::optional<SealedName::SealKey> seal = SealedName::SealKey::makeRandom();
    ExportOutcome outcome;
    std::optional<AnswerKey> answerKey;
};
} // namespace

TEST_F (SealedExportTest, EveryFileHasOneSizeAndOlderReadersFindNoName)
{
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
        const auto* nameChunk = static_cast<const char*> (bytes.getData()) + bytes.getSize() - 8 - 256;
        EXPECT_EQ (std::string (nameChunk, 4), "qnln");
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (nameChunk + 4), 256u);

        const auto sealedSize = juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + sealedDataOffset (bytes) - 4);
        EXPECT_EQ (sealedSize, SealedName::exportIdBytes + SealedName::nonceBytes + SealedName::macBytes + 256);

        // No byte of the name is readable in the file.
        if (names[row].length() > 3)
            EXPECT_EQ (bytes.toString().indexOf (names[row]), -1);
    }
}

TEST_F (SealedExportTest, OnlyItsOwnAnswerKeyRevealsTheNames)
{
    auto otherExport = SealedName::SealKey::makeRandom();
    ASSERT_TRUE (otherExport.has_value());
    const AnswerKey wrongKey{*otherExport, {}, {}};

    auto damagedKey = *answerKey;
    damagedKey.seal.key[7] ^= 0x01;

    for (int row = 0; row < numNames; ++row)
    {
        const auto file = fileOfRow (folder, row);
        SCOPED_TRACE (file.getFileName());

        const auto withoutKey = revealFile (*processor, file, nullptr);
        EXPECT_EQ (withoutKey.text, "Sealed: open its answer key to reveal");
        EXPECT_TRUE (withoutKey.sealed);
        EXPECT_FALSE (withoutKey.revealed);

        const auto withKey = revealFile (*processor, file, &*answerKey);
        EXPECT_EQ (withKey.text, names[row].isEmpty() ? RevealText::noStoredName : names[row]);
        EXPECT_EQ (withKey.revealed, names[row].isNotEmpty());

        const auto withWrongKey = revealFile (*processor, file, &wrongKey);
        EXPECT_EQ (withWrongKey.text, RevealText::otherExport);
        EXPECT_FALSE (withWrongKey.revealed);

        const auto withDamagedKey = revealFile (*processor, file, &damagedKey);
        EXPECT_EQ (withDamagedKey.text, RevealText::damagedKey);
        EXPECT_FALSE (withDamagedKey.revealed);
    }
}

TEST_F (SealedExportTest, AFlippedByteInTheSealedChunkFailsAuthentication)
{
    const auto original = fileOfRow (folder, 3);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (original.loadFileAsData (bytes));
    const auto data = sealedDataOffset (bytes);

    const std::pair<const char*, size_t> flips[] = {
        {"nonce", data + SealedName::exportIdBytes + 3},
        {"tag", data + SealedName::exportIdBytes + SealedName::nonceBytes + 1},
        {"sealed name", data + SealedName::exportIdBytes + SealedName::nonceBytes + SealedName::macBytes + 2},
        {"sealed padding", data + SealedName::exportIdBytes + SealedName::nonceBytes + SealedName::macBytes + 250},
    };

    for (const auto& [what, offset] : flips)
    {
        SCOPED_TRACE (what);
        auto tampered = bytes;
        static_cast<uint8_t*> (tampered.getData())[offset] ^= 0x10;
        const auto file = temporary.file (juce::String ("tampered ") + what + ".wav");
        ASSERT_TRUE (file.replaceWithData (tampered.getData(), tampered.getSize()));

        const auto result = revealFile (*processor, file, &*answerKey);
        EXPECT_EQ (result.text, RevealText::failedAuthentication);
        EXPECT_FALSE (result.revealed);
        EXPECT_TRUE (result.sealed);
    }
}

TEST_F (SealedExportTest, TheAnswerKeyIsReadableTextWhoseHashesMatchTheFiles)
{
    juce::MemoryBlock raw;
    ASSERT_TRUE (keyFile.loadFileAsData (raw));
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (raw.getData()), (int) raw.getSize());
    ASSERT_TRUE (juce::CharPointer_UTF8::isValidString (static_cast<const char*> (raw.getData()), (int) raw.getSize()));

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
        EXPECT_EQ (entry.sha256, systemSha256 (file));
        EXPECT_TRUE (text.contains (entry.letter + "\t" + entry.fileName + "\t" + entry.sha256 + "\t" + names[row] + "\n"));
    }
}

TEST (AnswerKey, TextWithoutAWellFormedKeyIsNoAnswerKey)
{
    auto seal = SealedName::SealKey::makeRandom();
    ASSERT_TRUE (seal.has_value());
    const auto good = AnswerKey{*seal, juce::Time::getCurrentTime(), {{"A", "A.wav", juce::String::repeatedString ("ab", 32), "x.wav"}}}.toText();
    ASSERT_TRUE (AnswerKey::parse (good).has_value());

    const auto keyHex = SealedName::toHex (seal->key.data(), seal->key.size());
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

    for (const auto& [what, bytes] : badBytes)
    {
        auto key = goodBytes;
        key.append (bytes.getData(), bytes.getSize());
        EXPECT_FALSE (AnswerKey::parse (key).has_value()) << what;
    }
}

TEST (AnswerKey, TheDefaultPlaceIsTheDocumentsFolder)
{
    const auto file = defaultAnswerKeyFile (juce::Time (2026, 11, 13, 7, 5, 9));
    EXPECT_EQ (file.getParentDirectory(), juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    EXPECT_EQ (file.getFileName(), "Quenlar answer key 2026-12-13 070509.txt");
}
