#pragma once

#include "engine/QuenlarAudioProcessor.h"

/** The background thread "QNL Analysis" that measures every loaded track and publishes the
    loudness-matching gains into its processor. */
class QuenlarAudioProcessor::AnalysisWorker : public juce::Thread
{
public:
    AnalysisWorker (QuenlarAudioProcessor& ownerToUse, int jobToRun);

    void run() override;

    QuenlarAudioProcessor* owner;
    int job;
};
