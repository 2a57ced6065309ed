#include "EditorWindow.h"

#include "editor/LoudnessFiguresText.h"
#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/LoadWaiting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

// What the window says after an action: files that found no row, a refused file's reason,
// what is known about a loaded track, and a match kept across a load with the gains it gives.

namespace
{
juce::File writeSineFile (const TemporaryFolder& folder, const juce::String& name, int samples, float amplitude)
{
    const auto file = folder.file (name);
    EXPECT_TRUE (writeWavFile (file, makeSine (2, samples, 48000.0, 440.0, amplitude), 48000.0, 16)) << name;
    return file;
}
} // namespace

//==============================================================================
TEST (FeedbackText, FilesThatFindNoRowAreCountedInTheStatusBox)
{
    struct Case
    {
        int loadedBefore;
        int files;
        const char* says; // empty: nothing is said
        const char* snapshot;
    };

    const Case cases[] = {
        {1, 16, "7 files not loaded: all 10 rows are in use", "too-many-files"},
        {0, 11, "1 file not loaded: all 10 rows are in use", nullptr},
        {0, 10, "", nullptr},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.says);
        EditorWindow window;
        auto& editor = window.editor();
        const TemporaryFolder folder;

        if (c.loadedBefore > 0)
            fillSlot (window.processor(), 0, makeSine (2, 48000, 48000.0, 220.0, 0.5f), "already.wav");

        juce::StringArray paths;

        for (int i = 0; i < c.files; ++i)
            paths.add (writeSineFile (folder, "file" + juce::String (i + 1) + ".wav", 4800, 0.5f).getFullPathName());

        window.lane (1).filesDropped (paths, 10, 10);
        window.tick();

        EXPECT_EQ (editor.statusOverlay.shownText(), juce::String (c.says));
        EXPECT_EQ (editor.statusOverlay.isVisible(), juce::String (c.says).isNotEmpty());

        if (c.snapshot != nullptr)
            window.snapshot (c.snapshot);

        ASSERT_TRUE (waitForLoads (window.processor()));
        EXPECT_EQ (window.processor().getNumLoadedTracks(), std::min (10, c.loadedBefore + c.files));
        EXPECT_EQ (editor.lanes.size(), 10u);
    }
}

