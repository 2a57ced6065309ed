/*
 * Creates temporary folders with random names, and redirects HOME and XDG_CONFIG_HOME for a
 * TemporaryHome's lifetime, restoring both and deleting the folder when it ends. The folder from
 * testOutputFolder is not deleted here.
 */
#include "support/TestEnvironment.h"

#include <cstdlib>

namespace
{
juce::File makeTemporaryFolder (const juce::String& prefix)
{
    // A random part keeps a folder's name from being reused by a later test while a process
    // started by an earlier one may still write into it.
    const auto name = prefix + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64());
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile (name, {}, false);
    folder.createDirectory();
    return folder;
}
} // namespace

// home is initialised before previous, but both happen before the body changes HOME, so previous
// holds the original value.
TemporaryHome::TemporaryHome()
    : home (makeTemporaryFolder ("quenlar-home")),
      previous (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
{
    // The optional tells an unset variable apart from an empty one, so the destructor can unset it
    // again rather than setting it empty.
    if (const auto* configHome = std::getenv ("XDG_CONFIG_HOME"))
        previousConfigHome = juce::String::fromUTF8 (configHome);

    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    unsetenv ("XDG_CONFIG_HOME");
}

TemporaryHome::~TemporaryHome()
{
    setenv ("HOME", previous.toRawUTF8(), 1);

    if (previousConfigHome.has_value())
        setenv ("XDG_CONFIG_HOME", previousConfigHome->toRawUTF8(), 1);
    else
        unsetenv ("XDG_CONFIG_HOME");

    home.deleteRecursively();
}

TemporaryFolder::TemporaryFolder()
    : root (makeTemporaryFolder ("quenlar-test"))
{
}

TemporaryFolder::~TemporaryFolder()
{
    root.deleteRecursively();
}

juce::File testOutputFolder()
{
    // QUENLAR_TEST_OUTPUT, when set and not empty, overrides the default quenlar-test-output
    // folder in the temporary directory.
    const auto configured = juce::SystemStats::getEnvironmentVariable ("QUENLAR_TEST_OUTPUT", {});
    auto folder = configured.isNotEmpty() ? juce::File (configured)
                                          : juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                .getChildFile ("quenlar-test-output");
    folder.createDirectory();
    return folder;
}
