#include "support/TestEnvironment.h"

#include <cstdlib>

namespace
{
juce::File makeTemporaryFolder (const juce::String& prefix)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile (prefix, {}, false);
    folder.createDirectory();
    return folder;
}
} // namespace

TemporaryHome::TemporaryHome()
    : home (makeTemporaryFolder ("quenlar-home")),
      previous (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
{
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
}

TemporaryHome::~TemporaryHome()
{
    setenv ("HOME", previous.toRawUTF8(), 1);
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
    const auto configured = juce::SystemStats::getEnvironmentVariable ("QUENLAR_TEST_OUTPUT", {});
    auto folder = configured.isNotEmpty() ? juce::File (configured)
                                          : juce::File::getSpecialLocation (juce::File::tempDirectory)
                                                .getChildFile ("quenlar-test-output");
    folder.createDirectory();
    return folder;
}
