#include "export/RevealJob.h"

#include "engine/NoThrow.h"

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
    if (! runWithoutThrowing ([this]
                              { result = revealFile (processor, file, answerKey ? &*answerKey : nullptr); }))
        result = {"The file could not be read", false, false, {}};

    finished.store (true);
}
