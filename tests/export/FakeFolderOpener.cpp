/*
 * Puts a shell script named xdg-open in a temporary bin folder at the front of PATH, so code that
 * launches the folder opener runs the script instead. finishedRuns reads the run files the script
 * leaves, and waitForRuns polls them until enough exist. The constructor's PATH change is undone
 * by the destructor.
 */
#include "FakeFolderOpener.h"

#include <cstdlib>

FakeFolderOpener::FakeFolderOpener()
    : calls (bin.file ("calls"))
    , previousPath (juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin"))
{
    calls.createDirectory();

    // Written under a hidden name and renamed, so a run is seen only once it is complete.
    const auto opener = bin.file ("xdg-open");
    opener.replaceWithText ("#!/bin/sh\n"
                            "calls=\"${0%/*}/calls\"\n"
                            "printf '%s\\n' \"$@\" > \"$calls/.$$\" && mv \"$calls/.$$\" \"$calls/$$\"\n",
                            false, false, "\n");
    opener.setExecutePermission (true);

    setenv ("PATH", (bin.folder().getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
}

FakeFolderOpener::~FakeFolderOpener()
{
    // Restores the PATH captured at construction.
    setenv ("PATH", previousPath.toRawUTF8(), 1);
}

std::vector<juce::StringArray> FakeFolderOpener::finishedRuns() const
{
    std::vector<juce::StringArray> runs;

    for (const auto& entry : juce::RangedDirectoryIterator (calls, false, "*", juce::File::findFiles))
    {
        // Dot files belong to runs that are still writing.
        if (entry.getFile().getFileName().startsWithChar ('.'))
            continue;

        juce::StringArray arguments;
        arguments.addLines (entry.getFile().loadFileAsString());
        arguments.removeEmptyStrings (false);
        runs.push_back (arguments);
    }

    return runs;
}

std::vector<juce::StringArray> FakeFolderOpener::waitForRuns (size_t runs) const
{
    // The millisecond counter sets a limit of 30 seconds; the list is read once more after the
    // wait ends.
    const auto giveUp = juce::Time::getMillisecondCounter() + 30000;

    while (finishedRuns().size() < runs && juce::Time::getMillisecondCounter() < giveUp)
        juce::Thread::sleep (5);

    return finishedRuns();
}
