/*
 * Sets up a temporary folder holding two shell scripts named zenity and xdg-open, puts that folder
 * first on PATH, and reads back the logs the scripts write. The chooser script prints whatever
 * path was last written to a choice file, or exits with failure when there is none, and logs each
 * call's arguments. The opener script appends its first argument to its own log. One instance
 * lives in a function-local static, so the folder is deleted at program exit.
 */
#include "FakeDesktop.h"

#include "support/ComponentTesting.h"

#include <cstdlib>
#include <sys/stat.h>

namespace
{
void writeScript (const juce::File& file, const juce::String& body)
{
    // Unix line endings keep the shebang line readable by the shell.
    file.replaceWithText ("#!/bin/sh\n" + body, false, false, "\n");
    ::chmod (file.getFullPathName().toRawUTF8(), 0755);
}

juce::StringArray linesOf (const juce::File& file)
{
    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    // A log that was never written loads as empty text, so this yields no lines.
    lines.removeEmptyStrings();
    return lines;
}
} // namespace

void pumpMessagesFor (int milliseconds)
{
    pumpMessages (milliseconds);
}

FakeDesktop& FakeDesktop::get()
{
    static FakeDesktop desktop;
    return desktop;
}

FakeDesktop::FakeDesktop()
    : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quenlar-fake-desktop", {}, false))
    , choiceFile (folder.getChildFile ("next-choice"))
    , chooserLog (folder.getChildFile ("chooser-calls"))
    , openLog (folder.getChildFile ("opened"))
{
    folder.createDirectory();
    const auto quoted = [] (const juce::File& f)
    { return f.getFullPathName().quoted ('\''); };

    juce::String chooser;
    chooser << "if [ \"$1\" = \"--version\" ]; then echo 3.44.0; exit 0; fi\n"
            << "echo \"$*\" >> " << quoted (chooserLog) << "\n"
            << "choice=$(cat " << quoted (choiceFile) << " 2>/dev/null)\n"
            << "[ -n \"$choice\" ] || exit 1\n"
            << "printf '%s\\n' \"$choice\"\n";
    writeScript (folder.getChildFile ("zenity"), chooser);

    juce::String opener;
    opener << "printf '%s\\n' \"$1\" >> " << quoted (openLog) << "\n";
    writeScript (folder.getChildFile ("xdg-open"), opener);

    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");
    setenv ("PATH", (folder.getFullPathName() + ":" + path).toRawUTF8(), 1);
}

FakeDesktop::~FakeDesktop()
{
    folder.deleteRecursively();
}

void FakeDesktop::answerNextChooserWith (const juce::File& choice)
{
    // Empty text fails the script's non-empty test, so it exits 1 and the chooser cancels.
    choiceFile.replaceWithText (choice == juce::File() ? juce::String() : choice.getFullPathName());
}

juce::StringArray FakeDesktop::chooserCalls() const
{
    return linesOf (chooserLog);
}

juce::StringArray FakeDesktop::opened() const
{
    return linesOf (openLog);
}

bool FakeDesktop::waitUntilOpened (int count) const
{
    return pumpUntil ([this, count]
                      { return opened().size() >= count; });
}
