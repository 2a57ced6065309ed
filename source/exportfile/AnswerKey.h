#pragma once

#include "exportfile/SealedName.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** The answer key of a sealed export: readable UTF-8 text that lists which file was which
    track, with each file's SHA-256, and carries the export's key on a labelled line. The
    table is useful on its own; the key lets the reveal panel open the sealed names. */
struct AnswerKey
{
    struct Entry
    {
        juce::String letter;
        juce::String fileName;
        juce::String sha256;
        juce::String originalName;
    };

    SealedName::SealKey seal;
    juce::Time exported;
    std::vector<Entry> entries;

    /** Whether the export ran to its end; until then the table lists the files written so
        far, so that a key saved during an export reveals everything it wrote. */
    bool complete = false;

    juce::String toText() const;

    /** Nothing when the text has no well-formed key and export lines. */
    static std::optional<AnswerKey> parse (const juce::String& text);

    /** The same for the bytes of a file, which need not be valid UTF-8. */
    static std::optional<AnswerKey> parse (const juce::MemoryBlock& bytes);

    /** Nothing when the file cannot be read, is larger than any answer key, or does not parse. */
    static std::optional<AnswerKey> load (const juce::File& file);

    /** Saves the key readable by its owner alone, replacing the file in one step. */
    [[nodiscard]] bool save (const juce::File& file) const;

    /** Whether a file with this SHA-256 is one of the export's files. */
    bool listsFile (const juce::String& sha256) const;
};

/** Where the save dialog proposes to keep an answer key: the user's documents folder, apart
    from the exported files that it reveals. */
juce::File defaultAnswerKeyFile (juce::Time exported);
