#pragma once

#include <juce_core/juce_core.h>

/** Where an exported file lives while it is written, and how it gets its letter name: it is
    written under a hidden temporary name in the target folder and renamed only once it is
    complete, so that a failure never leaves a letter file holding part of a track. */
namespace ExportFilePlacement
{
/** A hidden file in the folder that does not exist yet, named after the file it becomes:
    ".Mix_A.wav.part". It cannot be taken for an exported file, which ends in ".wav". */
juce::File temporaryFileFor (const juce::File& folder, const juce::String& baseName);

/** Renames a finished temporary file to the first free name of the letter's sequence
    (Mix_A.wav, Mix_A2.wav...), never replacing a file that exists, even one made a moment
    ago by someone else. Returns the file it now is, or an empty file (with why in
    `failure`) when it could not be renamed; the temporary is then left to the caller. */
juce::File giveFinalName (const juce::File& temporary, const juce::File& folder, const juce::String& baseName, juce::String& failure);
} // namespace ExportFilePlacement
