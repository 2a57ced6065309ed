#include "export/FolderOpener.h"

#include <algorithm>
#include <memory>
#include <vector>

#if JUCE_LINUX || JUCE_BSD
namespace
{
constexpr const char* desktopOpener = "xdg-open";

/** Openers still to be collected. A finished child stays in the process table until its
    parent asks for its exit status, so the ones that have ended are asked on the next
    opening. */
std::vector<std::unique_ptr<juce::ChildProcess>>& startedOpeners()
{
    static std::vector<std::unique_ptr<juce::ChildProcess>> openers;
    return openers;
}

void forgetFinishedOpeners()
{
    auto& openers = startedOpeners();
    openers.erase (std::remove_if (openers.begin(), openers.end(), [] (const auto& opener)
                                   { return ! opener->isRunning(); }),
                   openers.end());
}
} // namespace
#endif

bool openFolderInFileBrowser (const juce::File& folder)
{
    if (folder.getFullPathName().isEmpty() || ! folder.isDirectory())
        return false;

#if JUCE_LINUX || JUCE_BSD
    // The framework's own way of opening a document on Linux builds a /bin/sh command line
    // from the path, where "$(...)", backquotes and double quotes in a folder name would be
    // run. The opener is started directly instead, the absolute path (which cannot be
    // mistaken for an option) as its only argument.
    forgetFinishedOpeners();

    auto opener = std::make_unique<juce::ChildProcess>();

    if (! opener->start (juce::StringArray{desktopOpener, folder.getFullPathName()}, 0))
        return false;

    startedOpeners().push_back (std::move (opener));
    return true;
#else
    // Windows and macOS hand the path to the system as a single value; no shell is involved.
    return folder.startAsProcess();
#endif
}
