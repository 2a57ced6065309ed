/*
 * Drives drops of audio files onto the editor's rows and checks which processor slots they fill,
 * how many rows the editor grows to and which row ends up selected. The helpers write short sine
 * files, as WAV or FLAC, into a temporary folder. Each test builds an EditorWindow, may pre-fill
 * slots with fillSlot, and passes full paths to one lane's filesDropped. It then waits for the
 * background loads with waitForLoads and reads slots through ProcessorTestAccess, or lanes after a
 * tick. Timing matters in one test, which uses pumpUntil to observe the window while some loads
 * are still running.
 */
#include "EditorWindow.h"

#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/LoadWaiting.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
/** Writes short stereo sine files into a folder, named by the given names. */
juce::Array<juce::File> writeSines (const TemporaryFolder& folder, const juce::StringArray& names)
{
    juce::Array<juce::File> files;

    // Each file gets 220 Hz times its one-based index, so the third name becomes a 660 Hz tone.
    // 4800 samples at 48 kHz is a tenth of a second.
    for (int i = 0; i < names.size(); ++i)
    {
        const auto file = folder.file (names[i]);
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // returning void. A failed write is reported with its name, and the file is still
        // returned.
        EXPECT_TRUE (writeWavFile (file, makeSine (2, 4800, 48000.0, 220.0 * (i + 1), 0.25f), 48000.0, 16)) << names[i];
        files.add (file);
    }

    return files;
}

/** Runs the message loop until the condition holds; false after a generous deadline. */
template <typename Condition>
bool pumpUntil (Condition condition)
{
    // The bound is 120000 ms on the millisecond counter. Each pass runs the message loop briefly,
    // so completions posted by the loaders reach the editor.
    const auto deadline = juce::Time::getMillisecondCounter() + 120000;

    while (! condition() && juce::Time::getMillisecondCounter() < deadline)
        pumpMessages (2);

    // The condition is evaluated once more, so a result that became true just as the deadline
    // passed still counts.
    return condition();
}

// Names are zero-padded to two digits, so a count of 12 gives file01.wav to file12.wav, and the
// names sort in the same order as their numbers.
juce::StringArray numberedNames (int count)
{
    juce::StringArray names;

    for (int i = 1; i <= count; ++i)
        names.add ("file" + juce::String (i).paddedLeft ('0', 2) + ".wav");

    return names;
}

// filesDropped takes full path strings, so File objects are turned into paths here.
juce::StringArray pathsOf (const juce::Array<juce::File>& files)
{
    juce::StringArray paths;

    for (const auto& file : files)
        paths.add (file.getFullPathName());

    return paths;
}

// Writes 9600 stereo 16-bit samples at 48 kHz as FLAC. Returns false if the stream does not open
// or no writer is created.
bool writeFlacFile (const juce::File& file)
{
    // JUCE's FileOutputStream opens an existing file at its end, so deleting first keeps old bytes
    // out of the new file.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return false;

    juce::FlacAudioFormat flac;
    std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.get(), 48000.0, 2, 16, {}, 0));

    if (writer == nullptr)
        return false;

    // Once the writer exists it owns the stream it was given, so the unique_ptr lets go. Releasing
    // only after the null check keeps the stream freed if creation fails.
    stream.release();
    // Only positive samples: the framework's FLAC reader shifts negative samples left, which
    // the undefined-behaviour checks of the sanitizer runs reject.
    auto audio = makeSine (2, 9600, 48000.0, 330.0, 0.3f);

    // Adding 0.4 to a sine of amplitude 0.3 keeps every sample between 0.1 and 0.7.
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (c, i, audio.getSample (c, i) + 0.4f);

    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace

TEST (DroppedFiles, OneFlacFileReplacesTheTrackOfTheRowItLandsOn)
{
    EditorWindow window;
    auto& processor = window.processor();
    // Three rows with only slot 2 filled, so the drop replaces an existing track rather than
    // filling an empty row.
    window.editor().setTrackCount (3);
    fillSlot (processor, 2, makeSine (2, 4800, 48000.0, 440.0, 0.5f), "old.wav");

    const TemporaryFolder folder;
    // The upper-case extension must still be read as FLAC, and the name is kept exactly as given.
    const auto flac = folder.file ("Replacement.FLAC");
    ASSERT_TRUE (writeFlacFile (flac));

    window.lane (2).filesDropped ({flac.getFullPathName()}, 10, 10);
    ASSERT_TRUE (waitForLoads (window.processor()));

    EXPECT_EQ (ProcessorTestAccess::slot (processor, 2).name, "Replacement.FLAC");
    // 9600 is the length writeFlacFile wrote, so the whole file was read.
    EXPECT_EQ (ProcessorTestAccess::slot (processor, 2).playAudio.getNumSamples(), 9600);
    // Slot 0 stays empty: a single file goes only to its own row and does not spill into other
    // empty rows.
    EXPECT_FALSE (ProcessorTestAccess::slot (processor, 0).loaded);
    EXPECT_EQ (window.editor().lanes.size(), 3u);

    window.tick();
    EXPECT_EQ (window.lane (2).trackName, "Replacement.FLAC");
    window.snapshot ("files-flac-on-row-c");
}

TEST (DroppedFiles, TwoFilesBesideAFolderFillTheEmptyRowsFromTheTop)
{
    EditorWindow window;
    auto& processor = window.processor();
    const TemporaryFolder folder;
    const auto files = writeSines (folder, {"one.wav", "two.wav"});
    // The folder sits between the two files in the dropped list and takes no row.
    ASSERT_TRUE (folder.file ("album").createDirectory());

    // Dropped on row B; the lane it lands on plays no part when several files arrive.
    window.lane (1).filesDropped ({files[0].getFullPathName(), folder.file ("album").getFullPathName(), files[1].getFullPathName()}, 0, 0);
    ASSERT_TRUE (waitForLoads (window.processor()));

    // The files fill slots 0 and 1 in drop order, although they landed on row B; two empty rows
    // sufficed, so no row is added.
    EXPECT_EQ (ProcessorTestAccess::slot (processor, 0).name, "one.wav");
    EXPECT_EQ (ProcessorTestAccess::slot (processor, 1).name, "two.wav");
    EXPECT_EQ (window.editor().lanes.size(), 2u);
}

TEST (DroppedFiles, FiveFilesOnThreeRowsAddFourRows)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    editor.setTrackCount (3);
    fillSlot (processor, 0, makeSine (2, 4800, 48000.0, 440.0, 0.5f), "kept0.wav");
    fillSlot (processor, 1, makeSine (2, 4800, 48000.0, 440.0, 0.5f), "kept1.wav");

    const TemporaryFolder folder;
    const auto files = writeSines (folder, numberedNames (5));
    window.lane (0).filesDropped (pathsOf (files), 0, 0);
    ASSERT_TRUE (waitForLoads (window.processor()));

    // Five files and one empty row: the empty row takes the first file and four rows are added for
    // the rest, making seven.
    ASSERT_EQ (editor.lanes.size(), 7u);
    // Adding rows also resizes the editor to its preferred height.
    EXPECT_EQ (editor.getHeight(), editor.preferredHeight());
    EXPECT_EQ (ProcessorTestAccess::slot (processor, 0).name, "kept0.wav");
    EXPECT_EQ (ProcessorTestAccess::slot (processor, 1).name, "kept1.wav");

    // The dropped files fill slots 2 to 6 in drop order, after the two kept tracks.
    for (int slot = 2; slot < 7; ++slot)
        EXPECT_EQ (ProcessorTestAccess::slot (processor, slot).name, files[slot - 2].getFileName()) << slot;

    // Slot 7 stays unloaded, so nothing went beyond the five files.
    EXPECT_FALSE (ProcessorTestAccess::slot (processor, 7).loaded);
    window.tick();
    window.snapshot ("files-five-on-three-rows");
}

TEST (DroppedFiles, TwelveFilesOnTenEmptyRowsLoadTheFirstTen)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();
    editor.setTrackCount (10);

    const TemporaryFolder folder;
    const auto files = writeSines (folder, numberedNames (12));
    // The drop lands on the fifth row, yet filling starts at the top. Ten rows is the most the
    // editor shows, so no row is added and the last two files are not loaded.
    window.lane (4).filesDropped (pathsOf (files), 0, 0);
    ASSERT_TRUE (waitForLoads (window.processor()));

    EXPECT_EQ (editor.lanes.size(), 10u);
    EXPECT_EQ (processor.getNumLoadedTracks(), 10);

    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ (ProcessorTestAccess::slot (processor, slot).name, files[slot].getFileName()) << slot;
}

TEST (DroppedFiles, AFileThatFailsToLoadStillUsesUpItsRow)
{
    EditorWindow window;
    auto& processor = window.processor();
    auto& editor = window.editor();

    const TemporaryFolder folder;
    auto files = writeSines (folder, {"good1.wav", "good2.wav"});
    const auto broken = folder.file ("broken.wav");
    ASSERT_TRUE (broken.replaceWithText ("this is no audio"));
    // The broken file is put first so that it claims row A.
    files.insert (0, broken);

    window.lane (0).filesDropped (pathsOf (files), 0, 0);
    ASSERT_TRUE (waitForLoads (window.processor()));

    // Three files for two empty rows: one row is added, the broken file's row stays empty.
    EXPECT_EQ (editor.lanes.size(), 3u);
    // The failed load leaves slot 0 empty, and the good files still go to the next rows.
    EXPECT_FALSE (ProcessorTestAccess::slot (processor, 0).loaded);
    EXPECT_EQ (ProcessorTestAccess::slot (processor, 1).name, "good1.wav");
    EXPECT_EQ (ProcessorTestAccess::slot (processor, 2).name, "good2.wav");
}

TEST (DroppedFiles, SeveralFilesSelectTheFirstEmptyRowHoweverTheirLoadsFinish)
{
    struct Case
    {
        const char* name;
        bool firstFileBroken;
        // The row expected to be selected once all loads have ended.
        int selectedRow;
    };

    const Case cases[] = {{"the first row's file loads", false, 0}, {"the first row's file fails", true, 1}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorWindow window;
        auto& processor = window.processor();
        auto& editor = window.editor();
        editor.setTrackCount (3);

        // Shuffled rows: the first loaded slot is not the top row's, so neither the order the
        // loads finish in nor the order of the slots can pick the right row by chance.
        ASSERT_TRUE (processor.getBlindState().setRowOrder ({5, 2, 0, 1, 3, 4, 6, 7, 8, 9}));
        window.tick();

        const TemporaryFolder folder;
        const auto first = folder.file ("first.wav");

        if (c.firstFileBroken)
        {
            ASSERT_TRUE (first.replaceWithText ("this is no audio"));
        }
        else
        {
            // A minute-long first file makes row A's load slower than the two short files.
            ASSERT_TRUE (writeWavFile (first, makeSine (2, 48000 * 60, 48000.0, 220.0, 0.25f), 48000.0, 16));
        }

        auto files = writeSines (folder, {"second.wav", "third.wav"});
        files.insert (0, first);
        window.lane (1).filesDropped (pathsOf (files), 0, 0);

        // The short files finish first; the window waits for the first row's.
        ASSERT_TRUE (pumpUntil ([&]
                                { return processor.isSlotLoaded (0); }));
        window.tick();

        // Under the order {5, 2, 0, ...}, row A shows slot 5 and row C slot 0, so slot 0 holds the
        // last short file. If row A's long file is still loading, nothing may be selected yet.
        // Whether it is still loading depends on timing, hence the condition.
        if (processor.isTrackLoading (5))
        {
            EXPECT_EQ (processor.targetSlot(), -1) << "nothing is selected while the first row loads";
        }

        ASSERT_TRUE (waitForLoads (processor));
        window.tick();
        // slotForRow maps the row through the shuffled order. In the broken case row A stays
        // empty, so row B is selected.
        EXPECT_EQ (processor.targetSlot(), editor.slotForRow (c.selectedRow));
        EXPECT_TRUE (window.lane (c.selectedRow).selected);
        // The snapshot name ends with the row's letter, so row 1 gives files-several-select-row-b.
        window.snapshot (juce::String ("files-several-select-row-") + (char) ('a' + c.selectedRow));
    }
}

TEST (DroppedFiles, TheRemoveMarkEmptiesTheRow)
{
    EditorWindow window;
    auto& processor = window.processor();
    const TemporaryFolder folder;
    const auto files = writeSines (folder, {"gone.wav"});
    window.lane (1).filesDropped (pathsOf (files), 0, 0);
    ASSERT_TRUE (waitForLoads (window.processor()));
    window.tick();
    ASSERT_TRUE (ProcessorTestAccess::slot (processor, 1).loaded);

    const auto& lane = window.lane (1);
    // Ten pixels in from the lane's right edge, halfway down, in editor coordinates. At the
    // default width the lane is 512 wide and its remove area lies within x 482 to 512, so this
    // point is on the mark.
    window.click (lane.getPosition() + juce::Point<int> (lane.getWidth() - 10, lane.getHeight() / 2));

    EXPECT_FALSE (ProcessorTestAccess::slot (processor, 1).loaded);
    window.tick();
    // The row's track is gone, but the row itself stays, so two rows remain.
    EXPECT_FALSE (window.lane (1).hasTrack);
    EXPECT_EQ (window.editor().lanes.size(), 2u);
}
