/*
 * Tests the threaded export job and runExport on real files in a temporary folder. The cases cover
 * a file-size limit reached mid-export, writing under a hidden name before renaming, and progress
 * and folder opening. They also cover sealed exports, destroying a job while it runs, and a track
 * removed while it is written. LimitAfterFiles watches the finished-file count and lowers the
 * process's file-size limit when it reaches a given number. The fixture can hold the processor's
 * track storage lock from the test thread, which stalls the job at its next block.
 */
#include "FakeFolderOpener.h"
#include "FileSizeLimit.h"
#include "ZombieChildren.h"
#include "export/BlindExport.h"
#include "export/ExportJob.h"
#include "export/FolderOpener.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;

/** Every file in the folder, hidden ones included, sorted. */
juce::StringArray filesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        names.add (entry.getFile().getFileName());

    // A case-sensitive sort, so a hidden name that starts with '.' comes before "A.wav".
    names.sort (false);
    return names;
}

int64_t framesIn (const juce::File& file)
{
    juce::WavAudioFormat wav;
    const std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    // -1 for a missing or unreadable file, so no frame-count check can pass on it.
    return reader != nullptr ? reader->lengthInSamples : -1;
}

/** Lowers this process's file-size limit, the way a full disk stops a file, as soon as a
    given number of files of the export is finished, and keeps it until it goes. */
class LimitAfterFiles : public ExportObserver
{
public:
    LimitAfterFiles (int filesToLetThrough, uint64_t bytes) : files (filesToLetThrough), limitBytes (bytes) {}

    void fileFinished (int finished) override
    {
        // The null check means a repeated call with the same count does not replace the limit
        // already in place.
        if (finished == files && limit == nullptr)
            limit = std::make_unique<FileSizeLimit> (limitBytes);
    }

private:
    int files;
    uint64_t limitBytes;
    std::unique_ptr<FileSizeLimit> limit;
};

class ExportJobTest : public testing::Test
{
protected:
    void fillTracks (int count, int frames)
    {
        for (int s = 0; s < count; ++s)
            fillSlot (*processor, s, makeNoise (2, frames, 0.5f, s + 1), "track " + juce::String (s) + ".flac");
    }

    /** Runs the job's thread to its end, as the panel's timer would see it. */
    static void waitUntilFinished (const ExportJob& job)
    {
        // After 60 s the wait gives up, so a hung job fails the following isFinished assertion
        // instead of blocking the test run.
        const auto giveUp = juce::Time::getMillisecondCounter() + 60000;

        while (! job.isFinished() && juce::Time::getMillisecondCounter() < giveUp)
            juce::Thread::sleep (5);
    }

    /** Takes the track storage lock as soon as the job has finished some files: the job then waits at
        its next block, in the middle of the export, until the lock is let go. */
    std::unique_ptr<juce::ScopedLock> holdLockOnceFilesFinished (const ExportJob& job, int files)
    {
        const auto giveUp = juce::Time::getMillisecondCounter() + 60000;

        while (job.getFilesFinished() < files && juce::Time::getMillisecondCounter() < giveUp)
            juce::Thread::yield();

        // Null if the job never reached that many files; callers assert on it.
        if (job.getFilesFinished() < files)
            return nullptr;

        // The lock stays held until the returned ScopedLock is destroyed, which callers do by
        // leaving their block.
        return std::make_unique<juce::ScopedLock> (ProcessorTestAccess::trackStorageLock (*processor));
    }

    FakeFolderOpener opener;
    TemporaryFolder temporary;
    juce::File folder = temporary.file ("Export");
    std::unique_ptr<QuenlarAudioProcessor> processor = makePreparedProcessor (rate);
};
} // namespace

TEST_F (ExportJobTest, AFileBeyondTheFileSizeLimitLeavesTheFilesBeforeItWholeAndNothingOfItself)
{
    fillTracks (3, (int) rate);

    // The braces end the observer, and with it the lowered limit, before the checks read the files
    // and the fixture cleans up.
    ExportOutcome outcome;
    {
        // Each file takes about 288 kB; once two are written, a file may grow to 1 kB only.
        LimitAfterFiles limit (2, 1000);
        outcome = runExport (*processor, {folder, {}, "Mix"}, &limit);
    }

    EXPECT_EQ (outcome.attempted, 3);
    EXPECT_EQ (outcome.written, 2);
    // filesIn also lists hidden files, so an unfinished temporary would appear here.
    EXPECT_EQ (filesIn (folder), juce::StringArray ("Mix_A.wav", "Mix_B.wav")) << "no part of C, no temporary";

    for (const auto* name : {"Mix_A.wav", "Mix_B.wav"})
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (framesIn (folder.getChildFile (name)), (int64_t) rate);
        // Each written file carries the name of the source it came from.
        EXPECT_TRUE (processor->readStoredName (folder.getChildFile (name)).startsWith ("track "));
    }

    EXPECT_EQ (outcome.summary(), "2 of 3 files written to " + folder.getFullPathName() + ".\n"
                                  "Mix_C.wav could not be written: file too large.");
}

TEST_F (ExportJobTest, AFileIsWrittenUnderAHiddenNameAndRenamedBesideAnyStaleTemporary)
{
    fillTracks (1, 4800);
    ASSERT_TRUE (folder.createDirectory());
    // A file with the hidden temporary name that an export of A.wav could use, made before the
    // export.
    const auto stale = folder.getChildFile (".A.wav.part");
    ASSERT_TRUE (stale.replaceWithText ("left by someone else"));

    const auto outcome = runExport (*processor, {folder, {}, ""});

    EXPECT_EQ (outcome.written, 1);
    // The stale file is still there and unchanged, beside the finished A.wav.
    EXPECT_EQ (filesIn (folder), juce::StringArray (".A.wav.part", "A.wav"));
    EXPECT_EQ (stale.loadFileAsString(), "left by someone else");
    EXPECT_EQ (framesIn (folder.getChildFile ("A.wav")), 4800);
}

TEST_F (ExportJobTest, RunsOnItsOwnThreadAndEndsWithWhatItWroteWhere)
{
    fillTracks (3, (int) rate * 4);
    ExportJob job (*processor, {folder, {}, "Mix"});

    ASSERT_TRUE (job.start());
    waitUntilFinished (job);
    ASSERT_TRUE (job.isFinished());

    EXPECT_EQ (job.getOutcome().written, 3);
    EXPECT_EQ (job.getFilesFinished(), 3);
    EXPECT_DOUBLE_EQ (job.getProgress(), 1.0);
    EXPECT_EQ (job.getResultText(), "3 of 3 files written to " + folder.getFullPathName() + ".");
    EXPECT_EQ (filesIn (folder), juce::StringArray ("Mix_A.wav", "Mix_B.wav", "Mix_C.wav"));

    // Opening the folder may happen after the job reports it has finished, so the test waits for
    // the run.
    const auto runs = opener.waitForRuns (1);
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs.front(), juce::StringArray (folder.getFullPathName()));
}

TEST_F (ExportJobTest, ASealedExportWarnsWhenItsAnswerKeyLiesAmongTheFiles)
{
    fillTracks (2, (int) rate);

    for (const auto inside : {false, true})
    {
        SCOPED_TRACE (inside ? "key in the export folder" : "key elsewhere");
        // Only the inside case puts the key in the export folder. The outside case uses a separate
        // name in the temporary folder.
        const auto keyFile = inside ? folder.getChildFile ("key.txt") : temporary.file ("key " + juce::String ((int) inside) + ".txt");
        const auto seal = SealedName::SealKey::makeRandom();
        ASSERT_TRUE (seal.has_value());
        ExportJob job (*processor, {folder, {}, ""}, ExportJob::Sealing{*seal, keyFile, juce::Time::getCurrentTime()});

        ASSERT_TRUE (job.start());
        waitUntilFinished (job);
        EXPECT_TRUE (job.getResultText().contains ("Answer key saved to " + keyFile.getFullPathName() + ".")) << job.getResultText();
        // The warning must appear exactly when the key file sits among the exported files.
        EXPECT_EQ (job.getResultText().contains (BlindExport::answerKeyBesideFilesWarning), inside) << job.getResultText();
    }
}

TEST_F (ExportJobTest, DestroyingARunningJobRemovesTheFileItWasWritingAndWaitsForItsThread)
{
    // Tracks of 20 s keep each file long enough for the job to be caught in the middle of the
    // second one.
    fillTracks (3, (int) rate * 20);
    auto job = std::make_unique<ExportJob> (*processor, ExportRequest{folder, {}, ""});

    ASSERT_TRUE (job->start());

    {
        const auto hold = holdLockOnceFilesFinished (*job, 1);
        ASSERT_NE (hold, nullptr);
        ASSERT_FALSE (job->isFinished());
        // The job is destroyed while its thread is stalled waiting for the lock this thread holds.
        job.reset();
    }

    const auto left = filesIn (folder);
    EXPECT_TRUE (left.contains ("A.wav")) << left.joinIntoString (" ");
    EXPECT_FALSE (left.contains ("C.wav")) << left.joinIntoString (" ");

    // Whatever remains must be complete: no hidden temporaries, and every file is the full 20 s.
    for (const auto& name : left)
    {
        EXPECT_FALSE (name.startsWithChar ('.')) << name;
        EXPECT_EQ (framesIn (folder.getChildFile (name)), (int64_t) rate * 20) << name;
    }

    EXPECT_TRUE (opener.finishedRuns().empty()) << "a cancelled export opens nothing";
}

TEST_F (ExportJobTest, ATrackRemovedDuringTheExportFailsOnlyItsOwnFile)
{
    fillTracks (3, (int) rate * 20);
    ExportJob job (*processor, {folder, {}, ""});
    ASSERT_TRUE (job.start());

    {
        const auto hold = holdLockOnceFilesFinished (job, 1);
        ASSERT_NE (hold, nullptr);
        ASSERT_FALSE (job.isFinished());
        // Track 1 is removed while the job waits on the held lock during B, so B is the file whose
        // track changes.
        processor->removeTrack (1);
    }

    waitUntilFinished (job);
    ASSERT_TRUE (job.isFinished());
    EXPECT_EQ (job.getOutcome().written, 2);
    EXPECT_EQ (filesIn (folder), juce::StringArray ("A.wav", "C.wav"));
    EXPECT_EQ (job.getOutcome().failedFiles, juce::StringArray ("B.wav"));
    // Only B fails, with this reason, and A and C are still written.
    EXPECT_EQ (job.getOutcome().failureReasons, juce::StringArray ("its track changed while it was written"));
}

TEST (FolderOpener, LeavesNoChildToBeCollected)
{
    const FakeFolderOpener opener;
    const TemporaryFolder temporary;

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (openFolderInFileBrowser (temporary.folder()));

    ASSERT_EQ (opener.waitForRuns (3).size(), 3u);

    // Every opener has finished by now; one that was never collected would show as a zombie.
    EXPECT_TRUE (zombieChildrenAfter (10000).isEmpty()) << zombieChildrenAfter (0).joinIntoString (" ");
}
