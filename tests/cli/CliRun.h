#pragma once

#include <juce_core/juce_core.h>

#include <sys/types.h>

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

/** Starts the program with its standard output and error going to these files (such as
    /dev/full) and returns its process id without waiting; 0 when it could not start. */
pid_t startCli (const juce::StringArray& arguments, const juce::File& outFile, const juce::File& errFile,
                const juce::File& workingFolder = {});

/** Waits for a started program: its exit status, 128 plus the signal that ended it, or -1. */
int waitForCli (pid_t child);

/** Runs the program with these arguments in the given working folder (the test's own
    working folder when none is given) and waits for it to end. */
CliRun runCli (const juce::StringArray& arguments, const juce::File& workingFolder = {});
