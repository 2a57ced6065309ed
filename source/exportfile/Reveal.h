#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

struct AnswerKey;

/** What the reveal panel shows for a file. */
struct RevealResult
{
    juce::String text;

    /** The file holds a sealed name, whether or not it was opened. */
    bool sealed = false;

    /** The text is the file's original name. */
    bool revealed = false;

    /** For a revealed sealed file: a warning that the answer key's table does not list
        the file's SHA-256 (the file was changed where its seal does not reach); else empty. */
    juce::String warning;

    /** The text with its warning on a line below it. */
    juce::String describe() const { return warning.isEmpty() ? text : text + "\n" + warning; }
};

/** Reveals a file: the name sealed in it when the answer key given opens it, else why not;
    for a file that is not sealed, its stored original name, read with the formats given,
    or "No stored name found". */
RevealResult revealFile (juce::AudioFormatManager& formatManager, const juce::File& file, const AnswerKey* answerKey);

/** The text the reveal panel shows for a file without an answer key. */
juce::String revealedNameFor (juce::AudioFormatManager& formatManager, const juce::File& file);

namespace RevealText
{
const juce::String noStoredName{"No stored name found"};
const juce::String sealed{"Sealed: open its answer key to reveal"};
const juce::String otherExport{"This answer key is for another export: nothing revealed"};
const juce::String damagedKey{"This answer key is damaged: nothing revealed"};
const juce::String unreadableKey{"This is not a readable answer key: nothing revealed"};
const juce::String failedAuthentication{"Authentication failed: this file's audio or its sealed name was changed or moved after export, nothing revealed"};
const juce::String notInKey{"Warning: this file's SHA-256 is not in the answer key, so it was changed after export"};
const juce::String damagedFile{"This sealed file is damaged: nothing revealed"};
} // namespace RevealText
