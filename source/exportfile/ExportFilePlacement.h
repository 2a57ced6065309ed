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

/** The one suffix all files of an export take, so that two exports into one folder never
    mix: "" when no "<base>.wav" of the export exists yet, else the first number from 2 up
    for which no "<base><number>.wav" exists (Mix_A2.wav, Mix_B2.wav...). */
juce::String freeSuffix (const juce::File& folder, const juce::StringArray& baseNames);

/** Renames a finished temporary file to "<baseName>.wav" in the folder, never replacing a
    file that exists, even one made a moment ago by someone else. Returns the file it now
    is, or an empty file (with why in `failure`) when it could not be renamed; the temporary
    is then left to the caller. */
juce::File giveFinalName (const juce::File& temporary, const juce::File& folder, const juce::String& baseName, juce::String& failure);
} // namespace ExportFilePlacement
