#pragma once

#include <juce_core/juce_core.h>

/** Where the console program speaks: results go to standard output, everything else
    (failures, notes, progress) to standard error, so that a script can take the results
    alone. Text is written as UTF-8. */
namespace Console
{
void printResult (const juce::String& line);
void printMessage (const juce::String& line);

/** A failure that concerns one file, named as the user gave it. */
void printFileFailure (const juce::String& file, const juce::String& reason);

/** One line saying what was wrong with the command line and where its help is; the caller
    exits with ExitStatus::usageError. */
int usageError (const juce::String& command, const juce::String& problem);

/** True when standard error is a terminal that a person watches. */
bool errorsGoToTerminal();

/** Flushes both streams; false when any write to either failed (a full disk, a closed
    pipe), so that the program can exit with status 1 rather than claim success. Says so on
    standard error when standard output was the one that failed. */
bool finishOutput();
} // namespace Console
