/*
 * Checks openFolderInFileBrowser against the fake opener. A folder path must reach the opener as
 * one unchanged argument, with no shell interpreting it, and anything that is not an existing
 * folder must be refused. The working folder is moved into the temporary folder, so a marker file
 * created by any injected command would appear where the test looks.
 */
#include "FakeFolderOpener.h"
#include "export/FolderOpener.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
/** Runs a test with another working folder, where the relative paths of an injected
    command would land. */
class WorkingFolder
{
public:
    // Sets the working folder on construction and restores the previous one on destruction, so
    // later tests are unaffected.
    explicit WorkingFolder (const juce::File& folder)
        : previous (juce::File::getCurrentWorkingDirectory())
    {
        folder.setAsCurrentWorkingDirectory();
    }

    ~WorkingFolder() { previous.setAsCurrentWorkingDirectory(); }

private:
    juce::File previous;
};
} // namespace

TEST (FolderOpener, HandsTheFolderOverAsOneArgumentWithoutAShell)
{
    const FakeFolderOpener opener;
    const TemporaryFolder temporary;
    const WorkingFolder working (temporary.folder());

    // Each name holds shell syntax that, if a shell ran it, would create a marker file in the
    // working folder. The last name looks like options but arrives inside an absolute path.
    const juce::String names[] = {
        "Mix $(touch injected-dollar) take",
        "Mix `touch injected-backquote`",
        "Mix \"; touch injected-quote; echo \"",
        "Mix '$(touch injected-single)' & touch injected-background",
        "-n --help",
    };

    std::vector<juce::File> folders;

    for (const auto& name : names)
    {
        folders.push_back (temporary.file (name));
        ASSERT_TRUE (folders.back().createDirectory().wasOk()) << name;
        ASSERT_TRUE (openFolderInFileBrowser (folders.back())) << name;
    }

    const auto runs = opener.waitForRuns (folders.size());
    ASSERT_EQ (runs.size(), folders.size());

    for (const auto& folder : folders)
    {
        // Exactly one run must have the folder's full path as its only argument.
        const auto received = std::count_if (runs.begin(), runs.end(), [&] (const auto& arguments)
                                             { return arguments == juce::StringArray (folder.getFullPathName()); });
        EXPECT_EQ (received, 1) << folder.getFullPathName();
    }

    for (const auto* marker : {"injected-dollar", "injected-backquote", "injected-quote", "injected-single", "injected-background"})
        EXPECT_FALSE (temporary.file (marker).exists()) << marker;
}

TEST (FolderOpener, OpensOnlyExistingFolders)
{
    const FakeFolderOpener opener;
    const TemporaryFolder temporary;
    const auto file = temporary.file ("a.wav");
    ASSERT_TRUE (file.replaceWithText ("not a folder"));

    EXPECT_FALSE (openFolderInFileBrowser (juce::File()));
    EXPECT_FALSE (openFolderInFileBrowser (temporary.file ("missing")));
    EXPECT_FALSE (openFolderInFileBrowser (file));

    // A run that is awaited afterwards would trail any run the refused calls had started.
    ASSERT_TRUE (openFolderInFileBrowser (temporary.folder()));
    const auto runs = opener.waitForRuns (1);
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs.front(), juce::StringArray (temporary.folder().getFullPathName()));
}
