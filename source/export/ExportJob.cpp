/*
 * Runs one export on its own thread and turns its outcome into text for the user. The constructor
 * points the request's seal at the job's own Sealing, so the seal lives as long as the job. The
 * thread calls runExport with the job as its observer. The callbacks store counts in atomics that
 * getProgress reads from the owner's thread, and shouldStop passes on the thread's exit request.
 * run sets finished only after outcome and resultText are written, so the owner reads them once
 * finished is true.
 */
#include "export/ExportJob.h"

#include "basics/NoThrow.h"
#include "exportfile/AnswerKey.h"
#include "export/BlindExport.h"
#include "export/FolderOpener.h"

ExportJob::ExportJob (QuenlarAudioProcessor& processorToUse, ExportRequest requestToRun, std::optional<Sealing> sealingToUse)
    : juce::Thread ("QNL Export")
    , processor (processorToUse)
    , request (std::move (requestToRun))
    , sealing (std::move (sealingToUse))
{
    // Any seal passed inside the request is overwritten here.
    request.seal = sealing ? &sealing->seal : nullptr;

    if (sealing)
    {
        request.answerKeyFile = sealing->keyFile;
        request.exported = sealing->exported;
    }
}

ExportJob::~ExportJob()
{
    // The export looks for the request between blocks, so it ends within milliseconds; it is
    // waited for and never killed, which could leave the track storage locked for good.
    signalThreadShouldExit();
    // A timeout of -1 waits as long as the thread runs.
    waitForThreadToExit (-1);
}

bool ExportJob::start()
{
    return startThread();
}

double ExportJob::getProgress() const
{
    const auto total = filesTotal.load();
    const auto frames = framesPerFile.load();

    if (total <= 0)
        return 0.0;

    // Example: 2 of 4 files finished and 500 of 1000 frames written gives (2 + 0.5) / 4 = 0.625.
    const auto withinFile = frames > 0 ? (double) framesOfCurrentFile.load() / (double) frames : 0.0;
    return juce::jlimit (0.0, 1.0, ((double) filesFinished.load() + withinFile) / (double) total);
}

void ExportJob::exportStarted (int files, int64_t frames)
{
    // Frames are stored before the file count, so a reader that sees the count also sees the frame
    // length.
    framesPerFile.store (frames);
    filesTotal.store (files);
}

void ExportJob::framesWritten (int64_t frames)
{
    framesOfCurrentFile.store (frames);
}

void ExportJob::fileFinished (int finishedFiles)
{
    framesOfCurrentFile.store (0);
    filesFinished.store (finishedFiles);
}

void ExportJob::run()
{
    if (! runWithoutThrowing ([this]
                              { finish(); }))
        resultText = "The export could not be completed.";

    // Set on every path, including a throw, so a finished job always has result text.
    finished.store (true);
}

void ExportJob::finish()
{
    outcome = runExport (processor, request, this);
    juce::StringArray lines (outcome.summary());

    if (sealing && outcome.written > 0)
    {
        if (outcome.answerKeySaved)
            lines.add ("Answer key saved to " + sealing->keyFile.getFullPathName() + ".");
        else
            lines.add ("The answer key could not be saved to " + sealing->keyFile.getFullPathName() + ": the sealed names it does not list cannot be revealed.");

        if (sealing->keyFile.isAChildOf (request.folder))
            lines.add (BlindExport::answerKeyBesideFilesWarning);
    }

    resultText = lines.joinIntoString ("\n");

    // The folder is not opened for a job being destroyed.
    if (outcome.written > 0 && ! threadShouldExit() && request.folder.exists())
        openFolderInFileBrowser (request.folder);
}
