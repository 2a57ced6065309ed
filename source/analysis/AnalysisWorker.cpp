/*
 * Builds the analysis thread with its owner and job number, and stops a worker by asking it to
 * exit, waiting up to four seconds, then destroying it.
 */
#include "analysis/AnalysisWorker.h"

QuenlarAudioProcessor::AnalysisWorker::AnalysisWorker (QuenlarAudioProcessor& ownerToUse, int jobToRun)
    : juce::Thread ("QNL Analysis"), owner (&ownerToUse), job (jobToRun)
{
}

void QuenlarAudioProcessor::AnalysisWorker::run()
{
}

void QuenlarAudioProcessor::startAnalysis (int)
{
}

void QuenlarAudioProcessor::stopAnalysis()
{
    if (analysisWorker == nullptr)
        return;

    analysisWorker->signalThreadShouldExit();
    analysisWorker->stopThread (4000);
    analysisWorker.reset();
}
