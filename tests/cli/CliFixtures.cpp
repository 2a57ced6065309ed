/*
 * Builds the fixtures shared by the CLI tests and their plug-in-side comparisons. It writes
 * synthetic tracks to disk, loads them into a processor slot by slot, and wraps the processor's
 * loudness analysis in a blocking call. loadLikeThePlugin must come first, because
 * matchLikeThePlugin analyses whatever tracks already sit in the processor's slots.
 */
#include "CliFixtures.h"

#include "support/AudioFixtures.h"

#include <chrono>
#include <thread>

juce::File writeTrack (const juce::File& folder, const juce::String& baseName, Codec codec, double sampleRate,
                       float level, int seed, int channels, double seconds)
{
    const auto length = (int) (sampleRate * seconds);
    auto audio = makeNoise (channels, length, 0.3f * level, seed);
    // Noise at 0.3 * level plus a tone at 0.5 * level. The tone's frequency is 220 * (seed + 1),
    // so seed 1 gives 440 Hz and seed 2 gives 660 Hz.
    const auto tone = makeSine (channels, length, sampleRate, 220.0 * (seed + 1), 0.5f * level);

    for (int c = 0; c < channels; ++c)
        audio.addFrom (c, 0, tone, c, 0, length);

    const auto file = folder.getChildFile (baseName + extensionFor (codec));

    // On failure it returns a name that is never created, so a caller's existsAsFile check fails.
    if (! writeEncodedFile (codec, file, audio, sampleRate))
        return folder.getChildFile ("not-written");

    return file;
}

std::unique_ptr<QuenlarAudioProcessor> loadLikeThePlugin (double hostRate, const juce::Array<juce::File>& files)
{
    auto processor = makePreparedProcessor (hostRate);

    // Stops at the first slot that fails to load and returns nullptr, so callers must check for
    // it.
    for (int i = 0; i < files.size(); ++i)
        if (! processor->loadTrack (i, files[i]))
            return nullptr;

    return processor;
}

bool matchLikeThePlugin (QuenlarAudioProcessor& processor)
{
    // Polls every 5 ms until the analysis stops running or a minute passes. A timeout, a failed
    // analysis or a match not applied all return false.
    processor.startAnalysis (0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes (1);

    while (processor.analysisStatus() == AnalysisStatus::running && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    return processor.analysisStatus() == AnalysisStatus::finished && processor.matchApplied();
}
