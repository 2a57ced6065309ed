#pragma once

#include "engine/QuenlarAudioProcessor.h"

/** The background thread "QNL Analysis" that measures every loaded track and publishes the
    loudness-matching gains into its processor. */
class QuenlarAudioProcessor::AnalysisWorker : public juce::Thread
{
public:
    AnalysisWorker (QuenlarAudioProcessor& ownerToUse, int jobToRun);

    void run() override;

    /** The measurement and the publishing of its gains; may throw (out of memory). */
    void measureAndPublish();

    QuenlarAudioProcessor* owner;
    int job;
};
