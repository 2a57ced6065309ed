// The playback engine and track loading, each measured beside a reference doing the same
// work the plainest way, in the same run on the same data:
//  - processBlock against a loop that copies the same samples with one gain;
//  - loadTrack of a five-minute 44.1 kHz 16-bit stereo WAV into a 48 kHz host against
//    decoding the file with the framework's reader and measuring it with libebur128
//    (integrated loudness and true peak).

#include "ReferenceMeter.h"
#include "engine/QuenlarAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

/** A private home for the run, so that the processors built here read no user's
    preferences; it also holds the benchmark's audio file, and goes when the run ends. */
struct BenchmarkHome
{
    BenchmarkHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quenlar-bench", {}, false))
    {
        folder.createDirectory();
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~BenchmarkHome() { folder.deleteRecursively(); }

    juce::File folder;
};

const juce::File& benchmarkFolder()
{
    static const BenchmarkHome home;
    return home.folder;
}

juce::AudioBuffer<float> makeMusicLikeNoise (int channels, int samples)
{
    juce::AudioBuffer<float> audio (channels, samples);
    juce::Random random (42);

    for (int c = 0; c < channels; ++c)
    {
        auto* data = audio.getWritePointer (c);
        auto smoothed = 0.0f;

        for (int i = 0; i < samples; ++i)
        {
            smoothed = 0.9f * smoothed + 0.1f * (random.nextFloat() * 2.0f - 1.0f);
            data[i] = 0.3f * smoothed + 0.05f * (float) std::sin (0.01 * i * (c + 1));
        }
    }

    return audio;
}

//==============================================================================
constexpr int blockSize = 512;
constexpr int trackSeconds = 30;
constexpr double hostRate = 48000.0;

/** Renders blocks of a playing stereo track with processBlock, and the same positions with a
    plain gain-and-copy loop, alternating so both see the same cache and memory traffic. */
void PlaybackBlockAgainstPlainCopy (benchmark::State& state)
{
    benchmarkFolder();
    const auto length = (int) hostRate * trackSeconds;
    const auto track = makeMusicLikeNoise (2, length);

    QuenlarAudioProcessor processor;
    processor.prepareToPlay (hostRate, blockSize);
    {
        const juce::ScopedLock lock (processor.audioLock);
        auto& slot = processor.slots[0];
        slot.fileAudio = track;
        slot.fileSampleRate = hostRate;
        slot.playAudio = track;
        slot.loaded = true;
        processor.trackGain[0].store (1.0f);
    }
    processor.startPlayback();

    juce::AudioBuffer<float> engineBlock (2, blockSize), plainBlock (2, blockSize);
    juce::MidiBuffer midi;
    const auto gain = 0.8f;
    processor.outputGain.store (gain);

    constexpr int blocksPerRound = 256;
    double engineSeconds = 0.0, plainSeconds = 0.0;
    int64_t plainPosition = 0;
    int64_t blocks = 0;
    float checksum = 0.0f;

    for (auto _ : state)
    {
        auto start = Clock::now();

        for (int b = 0; b < blocksPerRound; ++b)
        {
            if (processor.position.load() + blockSize >= length)
                processor.position.store (0);

            processor.processBlock (engineBlock, midi);
        }

        const auto roundSeconds = secondsSince (start);
        engineSeconds += roundSeconds;
        start = Clock::now();

        for (int b = 0; b < blocksPerRound; ++b)
        {
            if (plainPosition + blockSize >= length)
                plainPosition = 0;

            for (int c = 0; c < 2; ++c)
            {
                const auto* in = track.getReadPointer (c, (int) plainPosition);
                auto* out = plainBlock.getWritePointer (c);

                for (int i = 0; i < blockSize; ++i)
                    out[i] = in[i] * gain;
            }

            plainPosition += blockSize;
            benchmark::DoNotOptimize (plainBlock.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        plainSeconds += secondsSince (start);
        blocks += blocksPerRound;
        checksum += engineBlock.getSample (1, blockSize - 1) + plainBlock.getSample (1, blockSize - 1);
        state.SetIterationTime (roundSeconds);
    }

    benchmark::DoNotOptimize (checksum);
    state.counters["engine_ns_per_block"] = engineSeconds * 1.0e9 / (double) blocks;
    state.counters["plain_ns_per_block"] = plainSeconds * 1.0e9 / (double) blocks;
    state.counters["ratio_to_plain"] = engineSeconds / plainSeconds;
    state.counters["goal_ratio"] = 2.0;
}

//==============================================================================
constexpr double fileRate = 44100.0;
constexpr int fileSeconds = 300;

const juce::File& fiveMinuteWav()
{
    static const juce::File file = []
    {
        const auto made = benchmarkFolder().getChildFile ("five-minutes.wav");
        const auto audio = makeMusicLikeNoise (2, (int) fileRate * fileSeconds);
        auto stream = std::make_unique<juce::FileOutputStream> (made);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), fileRate, 2, 16, {}, 0));

        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        }

        return made;
    }();
    return file;
}

/** Resident memory figures of this process from the kernel, in bytes. */
int64_t residentBytes (const char* field)
{
    std::ifstream status ("/proc/self/status");
    std::string line;

    while (std::getline (status, line))
        if (line.rfind (field, 0) == 0)
            return std::atoll (line.c_str() + std::strlen (field)) * 1024;

    return -1;
}

/** Restarts the kernel's high-water mark of resident memory; false where that is not allowed. */
bool resetPeakResident()
{
    std::ofstream clearRefs ("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return clearRefs.good();
}

void LoadTrackAgainstDecodeAndLibebur128 (benchmark::State& state)
{
    const auto& file = fiveMinuteWav();
    double loadSeconds = 0.0, referenceSeconds = 0.0;
    int64_t peakLoadBytes = 0;
    int loads = 0;

    for (auto _ : state)
    {
        const auto referenceStart = Clock::now();
        benchmark::DoNotOptimize (decodeAndMeasureWithReference (file));
        referenceSeconds += secondsSince (referenceStart);

        auto processor = std::make_unique<QuenlarAudioProcessor>();
        processor->prepareToPlay (hostRate, blockSize);

        const auto canMeasurePeak = resetPeakResident();
        const auto before = residentBytes ("VmRSS:");
        const auto start = Clock::now();
        const auto loaded = processor->loadTrack (0, file);
        const auto seconds = secondsSince (start);
        const auto peak = residentBytes ("VmHWM:");

        if (!loaded)
        {
            state.SkipWithError ("the benchmark file did not load");
            return;
        }

        if (canMeasurePeak && before >= 0 && peak >= 0)
            peakLoadBytes = std::max (peakLoadBytes, peak - before);

        loadSeconds += seconds;
        ++loads;
        state.SetIterationTime (seconds);
    }

    const auto trackBytes = 2.0 * fileRate * fileSeconds * sizeof (float);
    state.counters["load_ms"] = loadSeconds * 1000.0 / loads;
    state.counters["reference_ms"] = referenceSeconds * 1000.0 / loads;
    state.counters["ratio_to_reference"] = loadSeconds / referenceSeconds;
    state.counters["goal_ratio"] = 1.0;
    state.counters["peak_load_MB"] = (double) peakLoadBytes / (1024.0 * 1024.0);
    state.counters["decoded_track_MB"] = trackBytes / (1024.0 * 1024.0);
}
} // namespace

BENCHMARK (PlaybackBlockAgainstPlainCopy)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (LoadTrackAgainstDecodeAndLibebur128)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (2);
