#pragma once

#include "exportfile/AnswerKey.h"
#include "exportfile/Reveal.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>

class QuenlarAudioProcessor;

/** Reveals one file on a thread of its own: a large or slow file (a network share, a file
    whose every byte must be hashed) never holds up the window. Its owner polls it and, once
    it has finished, reads the result. Destroying the job waits for its thread, which reads
    one file and ends. */
class RevealJob : private juce::Thread
{
public:
    RevealJob (QuenlarAudioProcessor& processorToUse, const juce::File& fileToReveal, std::optional<AnswerKey> answerKeyToUse);
    ~RevealJob() override;

    /** Starts the thread; false when it could not be started. */
    [[nodiscard]] bool start();

    bool isFinished() const { return finished.load(); }

    /** Once finished: what the panel shows for the file. */
    const RevealResult& getResult() const { return result; }

private:
    void run() override;

    QuenlarAudioProcessor& processor;
    juce::File file;
    std::optional<AnswerKey> answerKey;

    // Written by the thread before `finished`, read by the owner after it.
    RevealResult result;
    std::atomic<bool> finished{false};

    JUCE_DECLARE_NON_COPYABLE (RevealJob)
};
