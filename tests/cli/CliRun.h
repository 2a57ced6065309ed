#pragma once

#include <juce_core/juce_core.h>

/** One run of the built console program as a child process, as a shell would start it:
    no input, standard output and standard error kept apart. */
struct CliRun
{
    int exitStatus = -1;
    juce::String out;
    juce::String err;

    juce::StringArray outLines() const;
    juce::StringArray errLines() const;
};

/** The built program, from the environment the test was started with. */
juce::File cliProgram();

/** Runs the program with these arguments in the given working folder (the test's own
    working folder when none is given) and waits for it to end. */
CliRun runCli (const juce::StringArray& arguments, const juce::File& workingFolder = {});
