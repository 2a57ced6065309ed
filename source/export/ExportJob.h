#pragma once

#include "export/BlindExport.h"
#include "exportfile/SealedName.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>

class QuenlarAudioProcessor;

/** One export running on a thread of its own, so that the window (the host's own window
    thread, inside a DAW) stays responsive while the files are written. Its owner polls it
    for progress and, once it has finished, for the text that tells the user how it went.
    Destroying the job cancels the export and waits for its thread: the file being written
    is removed, the files already written stay. A sealed export saves its answer key before
    its first file and after each, so a cancelled export leaves a key for what it wrote. */
class ExportJob : private juce::Thread,
                  private ExportObserver
{
public:
    struct Sealing
    {
        SealedName::SealKey seal;
        juce::File keyFile;
        juce::Time exported;
    };

    /** The request's seal is ignored: a sealed export passes its Sealing. */
    ExportJob (QuenlarAudioProcessor& processorToUse, ExportRequest requestToRun, std::optional<Sealing> sealingToUse = std::nullopt);
    ~ExportJob() override;

    /** Starts the thread; false when it could not be started (nothing is written then). */
    [[nodiscard]] bool start();

    bool isFinished() const { return finished.load(); }

    /** How far the export has come, from 0 to 1 over all its files. */
    double getProgress() const;

    /** The files finished so far (written or not) and the files the export will write. */
    int getFilesFinished() const { return filesFinished.load(); }
    int getFilesTotal() const { return filesTotal.load(); }

    /** Once finished: what the export came to. */
    const ExportOutcome& getOutcome() const { return outcome; }

    /** Once finished: the lines the user reads (ExportOutcome::summary, and for a sealed
        export where its answer key went). */
    juce::String getResultText() const { return resultText; }

private:
    void run() override;
    void finish();

    void exportStarted (int files, int64_t framesPerFile) override;
    void framesWritten (int64_t frames) override;
    void fileFinished (int finishedFiles) override;
    bool shouldStop() override { return threadShouldExit(); }

    QuenlarAudioProcessor& processor;
    ExportRequest request;
    std::optional<Sealing> sealing;

    std::atomic<int> filesTotal{0};
    std::atomic<int> filesFinished{0};
    std::atomic<int64_t> framesPerFile{0};
    std::atomic<int64_t> framesOfCurrentFile{0};
    std::atomic<bool> finished{false};

    // Written by the thread before `finished`, read by the owner after it.
    ExportOutcome outcome;
    juce::String resultText;

    JUCE_DECLARE_NON_COPYABLE (ExportJob)
};
