#include "basics/DesktopOpener.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace
{
/** Puts a folder first on PATH for the test's lifetime, so the desktop opener the code
    starts by name is a script of the test's. */
class PathPrefix
{
public:
    explicit PathPrefix (const juce::File& folder)
        : saved (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "")
    {
        setenv ("PATH", (folder.getFullPathName() + ":" + saved).toRawUTF8(), 1);
    }

    ~PathPrefix() { setenv ("PATH", saved.toRawUTF8(), 1); }

private:
    juce::String saved;
};

juce::String waitForText (const juce::File& file)
{
    for (int attempt = 0; attempt < 200 && ! file.existsAsFile(); ++attempt)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));

    return file.loadFileAsString();
}
} // namespace

TEST (DesktopOpener, TheOpenerInheritsNoDescriptorButTheStandardStreams)
{
    const juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // The opener lists the descriptors it holds into the file it is asked to open.
    const auto opener = folder.getChildFile ("xdg-open");
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\n"
                                         "ls -l /proc/$$/fd > \"$1.part\"\n"
                                         "mv \"$1.part\" \"$1\"\n",
                                         false, false, nullptr));
    ASSERT_TRUE (opener.setExecutePermission (true));

    // Opened without close-on-exec, as a host's device or socket may be.
    const auto marker = folder.getChildFile ("held-by-the-host");
    ASSERT_TRUE (marker.replaceWithText ("open"));
    const auto held = open (marker.getFullPathName().toRawUTF8(), O_RDONLY);
    ASSERT_GE (held, 3);

    const auto listing = folder.getChildFile ("descriptors.txt");
    {
        const PathPrefix path (folder);
        EXPECT_TRUE (openWithDesktop (listing.getFullPathName()));
    }

    const auto descriptors = waitForText (listing);
    close (held);

    ASSERT_TRUE (descriptors.contains ("0 ->")) << descriptors;
    EXPECT_FALSE (descriptors.contains ("held-by-the-host")) << descriptors;
    folder.deleteRecursively();
}

TEST (DesktopOpener, AnEmptyTargetStartsNothing)
{
    EXPECT_FALSE (openWithDesktop ({}));
}
