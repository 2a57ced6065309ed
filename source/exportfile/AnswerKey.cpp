/*
 * Turns an answer key into text and back. toText writes a title, labelled lines for the export
 * time, the export identity and the key in hex, and a status line, then a tab-separated table with
 * one row per entry. Parsing finds each labelled line anywhere in the text and reads table rows
 * only after the header line. load caps the file's size, and the byte parse checks UTF-8 before
 * the text parse runs.
 */
#include "exportfile/AnswerKey.h"

#include "exportfile/PrivateFile.h"
#include "exportfile/Utf8.h"

#include <algorithm>

namespace
{
const juce::String title{"Quenlar answer key"};
const juce::String exportedLabel{"Exported: "};
const juce::String exportLabel{"Export: "};
const juce::String keyLabel{"Key: "};
const juce::String tableHeader{"Letter\tFile\tSHA-256\tOriginal name"};

// Ten rows of names of a few hundred bytes each; anything far larger is not an answer key.
constexpr int64_t largestAnswerKeyBytes = 1 << 20;

/** A name on one line of the table: line breaks and tabs would break the table apart. */
juce::String oneLine (const juce::String& text)
{
    // Each of the three characters becomes one space, so the text keeps its length.
    return text.replaceCharacters ("\t\r\n", "   ");
}

juce::String valueAfter (const juce::StringArray& lines, const juce::String& label)
{
    // The first line starting with the label wins; none gives an empty string, which fromHex
    // rejects.
    for (const auto& line : lines)
        if (line.startsWith (label))
            return line.substring (label.length()).trim();

    return {};
}
} // namespace

juce::String AnswerKey::toText() const
{
    juce::StringArray lines;
    lines.add (title);
    lines.add ("Whoever holds this file can reveal the original names of the files listed below.");
    lines.add ({});
    lines.add (exportedLabel + exported.toISO8601 (true));
    lines.add (exportLabel + SealedName::toHex (seal.exportId.data(), seal.exportId.size()));
    lines.add (keyLabel + SealedName::toHex (seal.key.data(), seal.key.size()));
    lines.add (complete ? "Status: complete" : "Status: incomplete: the export did not finish; the table lists every file it wrote");
    lines.add ({});
    lines.add (tableHeader);

    // Only the two names are flattened, so a tab inside either cannot shift the columns that parse
    // splits on.
    for (const auto& entry : entries)
        lines.add (entry.letter + "\t" + oneLine (entry.fileName) + "\t" + entry.sha256 + "\t" + oneLine (entry.originalName));

    return lines.joinIntoString ("\n") + "\n";
}

std::optional<AnswerKey> AnswerKey::parse (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);

    AnswerKey answerKey;

    // The key must be exactly 32 bytes of hex and the export identity exactly 16, or the text is
    // no answer key.
    if (! SealedName::fromHex (valueAfter (lines, keyLabel), answerKey.seal.key.data(), answerKey.seal.key.size()) || ! SealedName::fromHex (valueAfter (lines, exportLabel), answerKey.seal.exportId.data(), answerKey.seal.exportId.size()))
        return std::nullopt;

    answerKey.exported = juce::Time::fromISO8601 (valueAfter (lines, exportedLabel));

    const auto header = lines.indexOf (tableHeader);

    // Without the header line the loop starts at the end, leaving the table empty.
    for (int i = header >= 0 ? header + 1 : lines.size(); i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        const auto fileStart = line.indexOfChar ('\t');
        const auto hashStart = line.indexOfChar (fileStart + 1, '\t');
        const auto nameStart = line.indexOfChar (hashStart + 1, '\t');

        // A row needs at least three tabs, and everything after the third is the original name,
        // tabs included. "A\tMix_A.wav\tABCD\tSong" gives letter A, file Mix_A.wav, hash abcd and
        // name Song.
        if (fileStart < 0 || hashStart < 0 || nameStart < 0)
            continue;

        // The hash is lower-cased so that it compares equal to the lower-case hex of fileSha256 in
        // listsFile.
        answerKey.entries.push_back ({line.substring (0, fileStart),
                                      line.substring (fileStart + 1, hashStart),
                                      line.substring (hashStart + 1, nameStart).toLowerCase(),
                                      line.substring (nameStart + 1)});
    }

    return answerKey;
}

std::optional<AnswerKey> AnswerKey::load (const juce::File& file)
{
    // The size is checked before reading and again after, as the file may grow in between.
    if (! file.existsAsFile() || file.getSize() > largestAnswerKeyBytes)
        return std::nullopt;

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || (int64_t) bytes.getSize() > largestAnswerKeyBytes)
        return std::nullopt;

    return parse (bytes);
}

std::optional<AnswerKey> AnswerKey::parse (const juce::MemoryBlock& bytes)
{
    // An answer key is UTF-8 text; the framework's strings misbehave on malformed sequences,
    // so anything else is no answer key.
    juce::MemoryBlock text (bytes);
    // A terminating zero is appended for the string. The check and the string both use the
    // original size, so the zero is not counted.
    text.append ("", 1);
    const auto* start = static_cast<const char*> (text.getData());

    if (! isWellFormedUtf8 (start, bytes.getSize()))
        return std::nullopt;

    return parse (juce::String (juce::CharPointer_UTF8 (start), juce::CharPointer_UTF8 (start + bytes.getSize())));
}

bool AnswerKey::save (const juce::File& file) const
{
    return PrivateFile::replaceWithText (file, toText());
}

bool AnswerKey::listsFile (const juce::String& sha256) const
{
    // An empty hash, as from an unreadable file, never matches, not even a row whose hash is
    // empty.
    if (sha256.isEmpty())
        return false;

    return std::any_of (entries.begin(), entries.end(), [&] (const Entry& entry)
                        { return entry.sha256 == sha256; });
}

juce::File defaultAnswerKeyFile (juce::Time exported)
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Quenlar answer key " + exported.formatted ("%Y-%m-%d %H%M%S") + ".txt");
}
