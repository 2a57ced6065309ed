/*
 * Runs revealFile for one file on a background thread. The result is assigned before the atomic
 * finished flag is set, so an owner that sees isFinished return true can read getResult.
 */
#include "export/RevealJob.h"

#include "basics/NoThrow.h"
#include "engine/QuenlarAudioProcessor.h"

RevealJob::RevealJob (QuenlarAudioProcessor& processorToUse, const juce::File& fileToReveal, std::optional<AnswerKey> answerKeyToUse)
    : juce::Thread ("QNL Reveal")
    , processor (processorToUse)
    , file (fileToReveal)
    , answerKey (std::move (answerKeyToUse))
{
}

RevealJob::~RevealJob()
{
    signalThreadShouldExit();
    waitForThreadToExit (-1);
}

bool RevealJob::start()
{
    return startThread();
}

void RevealJob::run()
{
    // An exception gives a fixed unreadable-file result instead of leaving the thread.
    if (! runWithoutThrowing ([this]
                              { result = revealFile (processor.getFormatManager(), file, answerKey ? &*answerKey : nullptr); }))
        result = {"The file could not be read", false, false, {}};

    finished.store (true);
}
