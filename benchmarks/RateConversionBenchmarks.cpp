// Rate conversion, each figure beside a reference measured in the same run:
//  - converting a five-minute 44.1 kHz stereo track to 48 kHz against sox's own `rate -v`
//    converting the same samples (the sox program, run on a 32-bit float WAV file);
//  - prepareToPlay at a new rate with ten ten-minute tracks loaded, against converting one
//    of them where prepareToPlay once did;
//  - the peak and steady memory of loading one converted track against its size at the host
//    rate.

#include "BenchmarkAudio.h"
#include "engine/QuenlarAudioProcessor.h"
#include "decoding/RateConversion.h"
#include "loading/TrackBuilder.h"
#include "support/ProcessorTestAccess.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace
{
using namespace BenchmarkAudio;
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

constexpr double fileRate = 44100.0;
constexpr double hostRate = 48000.0;

const juce::File& scratchFolder()
{
    static const struct Folder
    {
        Folder()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quenlar-resample-bench", {}, false))
        {
            folder.createDirectory();
        }

        ~Folder() { folder.deleteRecursively(); }

        juce::File folder;
    } scratch;

    return scratch.folder;
}

juce::File findSox()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/bin:/bin");

    for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
        if (juce::File::isAbsolutePath (folder) && juce::File (folder).getChildFile ("sox").existsAsFile())
            return juce::File (folder).getChildFile ("sox");

    return {};
}

bool resetPeakResident()
{
    std::ofstream clearRefs ("/proc/self/clear_refs");
    clearRefs << "5";
    clearRefs.flush();
    return clearRefs.good();
}

void ResampleAgainstSox (benchmark::State& state)
{
    const auto sox = findSox();

    if (! sox.existsAsFile())
    {
        state.SkipWithError ("sox is not installed (scripts/setup.sh installs it)");
        return;
    }

    const auto track = makeMusicLikeNoise (2, (int) fileRate * 300);
    const auto input = scratchFolder().getChildFile ("five-minutes-float.wav");
    const auto output = scratchFolder().getChildFile ("sox-out.wav");

    if (! writeWav (input, track, fileRate, 32))
    {
        state.SkipWithError ("the benchmark file could not be written");
        return;
    }

    double oursSeconds = 0.0, soxSeconds = 0.0;

    for (auto _ : state)
    {
        juce::AudioBuffer<float> converted;
        auto start = Clock::now();

        if (! RateConversion::convert (track, fileRate, hostRate, converted))
        {
            state.SkipWithError ("the conversion failed");
            return;
        }

        const auto ours = secondsSince (start);

        // Its input is in the page cache already; its output is written where ours stays in
        // memory, which is the price of running it as its own program.
        juce::ChildProcess process;
        start = Clock::now();

        if (! process.start (juce::StringArray{sox.getFullPathName(), "-D", input.getFullPathName(), "-e", "floating-point",
                                               "-b", "32", output.getFullPathName(), "rate", "-v", "48000"},
                             0) ||
            ! process.waitForProcessToFinish (120000) || process.getExitCode() != 0)
        {
            state.SkipWithError ("sox failed");
            return;
        }

        const auto theirs = secondsSince (start);
        oursSeconds += ours;
        soxSeconds += theirs;
        state.SetIterationTime (ours);
    }

    state.counters["quenlar_ms"] = oursSeconds * 1000.0 / (double) state.iterations();
    state.counters["sox_ms"] = soxSeconds * 1000.0 / (double) state.iterations();
    state.counters["resample_ratio"] = oursSeconds / soxSeconds;
    state.counters["goal_ratio"] = 1.0;
}

/** Waits for the loader's threads to leave the loads they were running, which were all
    called off. */
void waitForCancelledLoads (QuenlarAudioProcessor& processor)
{
    while (processor.getNumRunningLoads() > 0)
        juce::Thread::sleep (1);
}

void RateChangeWithTenLongTracks (benchmark::State& state)
{
    // Ten ten-minute stereo tracks at 48 kHz. They all refer to one storage, so that the run
    // needs the memory of one; what prepareToPlay does with a slot does not depend on it.
    const auto track = makeMusicLikeNoise (2, (int) hostRate * 600);
    double changeSeconds = 0.0, referenceSeconds = 0.0;

    for (auto _ : state)
    {
        auto processor = std::make_unique<QuenlarAudioProcessor>();
        processor->prepareToPlay (hostRate, 512);

        {
            const juce::ScopedLock storage (ProcessorTestAccess::trackStorageLock (*processor));
            const juce::ScopedLock lock (ProcessorTestAccess::audioLock (*processor));

            for (int index = 0; index < numSlots; ++index)
            {
                auto& slot = ProcessorTestAccess::slot (*processor, index);
                slot.playAudio = juce::AudioBuffer<float> (const_cast<float* const*> (track.getArrayOfReadPointers()), 2, track.getNumSamples());
                slot.fileSampleRate = hostRate;
                slot.name = "gone.wav";
                slot.loaded = true;
            }
        }

        const auto start = Clock::now();
        processor->prepareToPlay (fileRate, 512);
        const auto seconds = secondsSince (start);
        changeSeconds += seconds;
        state.SetIterationTime (seconds);

        // The conversions it started are called off; the tracks go with the processor.
        processor->resetSession();
        waitForCancelledLoads (*processor);
    }

    // What prepareToPlay used to do on the host's thread for each of the ten.
    for (int i = 0; i < (int) state.iterations(); ++i)
    {
        juce::AudioBuffer<float> converted;
        const auto start = Clock::now();

        if (! RateConversion::convert (track, hostRate, fileRate, converted))
        {
            state.SkipWithError ("the conversion failed");
            return;
        }

        referenceSeconds += secondsSince (start);
    }

    state.counters["rate_change_ms"] = changeSeconds * 1000.0 / (double) state.iterations();
    state.counters["one_track_conversion_ms"] = referenceSeconds * 1000.0 / (double) state.iterations();
    state.counters["ratio_to_one_conversion"] = changeSeconds / referenceSeconds;
    state.counters["goal_rate_change_ms"] = 5.0;
}

void ConvertedTrackMemory (benchmark::State& state)
{
    const auto file = scratchFolder().getChildFile ("five-minutes-16bit.wav");

    if (! writeWav (file, makeMusicLikeNoise (2, (int) fileRate * 300), fileRate, 16))
    {
        state.SkipWithError ("the benchmark file could not be written");
        return;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    int64_t peakBytes = 0, steadyBytes = 0;
    double hostRateBytes = 0.0;

    for (auto _ : state)
    {
        const auto canMeasurePeak = resetPeakResident();
        const auto before = residentBytes ("VmRSS:");
        const auto start = Clock::now();
        auto track = std::make_unique<TrackSlot>();

        if (TrackBuilder::build (formats, file, hostRate, nullptr, *track) != LoadFailure::none)
        {
            state.SkipWithError ("the benchmark file did not load");
            return;
        }

        state.SetIterationTime (secondsSince (start));
        const auto after = residentBytes ("VmRSS:");
        const auto peak = residentBytes ("VmHWM:");

        if (! canMeasurePeak || before < 0 || after < 0 || peak < 0)
        {
            state.SkipWithError ("this system does not report resident memory");
            return;
        }

        hostRateBytes = (double) track->playAudio.getNumChannels() * track->playAudio.getNumSamples() * sizeof (float);
        peakBytes = std::max (peakBytes, peak - before);
        steadyBytes = std::max (steadyBytes, after - before);
    }

    state.counters["peak_MB"] = (double) peakBytes / (1024.0 * 1024.0);
    state.counters["steady_MB"] = (double) steadyBytes / (1024.0 * 1024.0);
    state.counters["host_rate_MB"] = hostRateBytes / (1024.0 * 1024.0);
    state.counters["converted_memory_ratio"] = (double) steadyBytes / hostRateBytes;
    state.counters["converted_peak_ratio"] = (double) peakBytes / hostRateBytes;
    state.counters["goal_steady_ratio"] = 1.05;
    state.counters["goal_peak_ratio"] = 1.5;
}
} // namespace

BENCHMARK (ResampleAgainstSox)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (RateChangeWithTenLongTracks)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (ConvertedTrackMemory)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (2);
