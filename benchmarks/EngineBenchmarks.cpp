// The playback engine and track loading, each measured beside a reference doing the same
// work the plainest way, in the same run on the same data:
//  - processBlock against a loop that copies the same samples with one gain;
//  - loadTrack of a five-minute 44.1 kHz 16-bit stereo WAV into a 48 kHz host against
//    decoding the file with the framework's reader and measuring it with libebur128
//    (integrated loudness and true peak);
//  - ten five-minute 44.1 kHz FLAC files loaded in the background into a 48 kHz host against
//    the same ten loaded one after another with loadTrack: the message thread's longest
//    stall (a 5 ms timer's longest gap) and the wall time;
//  - the peak memory of loading a ten-minute 48 kHz stereo WAV into a 48 kHz host against
//    its decoded size;
//  - loading that file with everything after its first two seconds made exact zeros against
//    loading it unchanged.

#include "BenchmarkAudio.h"
#include "ReferenceMeter.h"
#include "decoding/FiniteSamples.h"
#include "engine/QuenlarAudioProcessor.h"
#include "support/ProcessorTestAccess.h"

#include <juce_events/juce_events.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace BenchmarkAudio;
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
        const juce::ScopedLock lock (ProcessorTestAccess::audioLock (processor));
        auto& slot = ProcessorTestAccess::slot (processor, 0);
        slot.fileSampleRate = hostRate;
        slot.playAudio = track;
        slot.samplePeak = FiniteSamples::peakMagnitude (track); // as a load notes it
        slot.loaded = true;
        ProcessorTestAccess::setTrackGain (processor, 0, 1.0f);
    }
    processor.startPlayback();

    juce::AudioBuffer<float> engineBlock (2, blockSize), plainBlock (2, blockSize);
    juce::MidiBuffer midi;
    const auto gain = 0.8f;
    ProcessorTestAccess::setOutputGain (processor, gain);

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
            if (processor.position() + blockSize >= length)
                ProcessorTestAccess::setPosition (processor, 0);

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
    // Printed under the name it had before as well, so earlier runs' figures still compare.
    state.counters["load_ratio"] = loadSeconds / referenceSeconds;
    state.counters["ratio_to_reference"] = loadSeconds / referenceSeconds;
    state.counters["goal_ratio"] = 1.0;
    state.counters["peak_load_MB"] = (double) peakLoadBytes / (1024.0 * 1024.0);
    state.counters["decoded_track_MB"] = trackBytes / (1024.0 * 1024.0);
}
} // namespace

//==============================================================================

// The framework's own way to run its message loop for a while is compiled only where modal
// loops are allowed, which the product's code is not; this is the same loop, built on the
// step the framework's message loops share.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
/** Runs the message loop until the processor's background loads are all in. */
void dispatchUntilLoaded (QuenlarAudioProcessor& processor)
{
    while (processor.areTracksLoading() || processor.getNumRunningLoads() > 0)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

/** The longest gap between the callbacks of a timer on the message thread. */
class StallMeter final : public juce::Timer
{
public:
    StallMeter() { startTimer (5); }

    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounterHiRes();

        if (last > 0.0)
            longest = std::max (longest, now - last);

        last = now;
    }

    double longest = 0.0;

private:
    double last = 0.0;
};

constexpr int parallelFiles = 10;

/** The timer's longest gap while as many plain threads as the loader uses compute for a
    while: what the machine's scheduler alone costs the message thread, so that the stall
    during loads can be read against it. */
double stallBesideBusyThreads (double seconds)
{
    std::atomic<bool> keepRunning { true };
    std::vector<std::thread> threads;
    std::atomic<double> sink { 0.0 };

    for (int i = 0; i < juce::SystemStats::getNumCpus(); ++i)
        threads.emplace_back ([&]
                              {
                                  auto x = 1.0;

                                  while (keepRunning.load (std::memory_order_relaxed))
                                      for (int k = 0; k < 10000; ++k)
                                          x = x * 1.0000001 + 1.0e-9;

                                  sink.store (x);
                              });

    StallMeter stalls;
    const auto start = Clock::now();

    while (secondsSince (start) < seconds)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);

    keepRunning.store (false);

    for (auto& thread : threads)
        thread.join();

    return stalls.longest;
}

/** Ten names for one five-minute 44.1 kHz stereo FLAC file, so that every load decodes the
    same bytes without ten copies on disk. */
const juce::Array<juce::File>& tenFlacFiles()
{
    static const juce::Array<juce::File> files = []
    {
        juce::Array<juce::File> made;
        const auto original = benchmarkFolder().getChildFile ("five-minutes.flac");
        const auto audio = makeMusicLikeNoise (2, (int) fileRate * fileSeconds);
        auto stream = std::make_unique<juce::FileOutputStream> (original);
        juce::FlacAudioFormat flac;
        std::unique_ptr<juce::AudioFormatWriter> writer (flac.createWriterFor (stream.get(), fileRate, 2, 16, {}, 0));

        if (writer == nullptr)
            return made;

        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        writer.reset();

        for (int i = 0; i < parallelFiles; ++i)
        {
            const auto link = benchmarkFolder().getChildFile ("five-minutes-" + juce::String (i) + ".flac");
            original.createSymbolicLink (link, true);
            made.add (link);
        }

        return made;
    }();
    return files;
}

void BackgroundLoadsAgainstSynchronousLoads (benchmark::State& state)
{
    const auto& files = tenFlacFiles();

    if (files.size() != parallelFiles)
    {
        state.SkipWithError ("the benchmark files could not be written");
        return;
    }

    double syncSeconds = 0.0, backgroundSeconds = 0.0, syncStallMs = 0.0, backgroundStallMs = 0.0;

    for (auto _ : state)
    {
        {
            auto processor = std::make_unique<QuenlarAudioProcessor>();
            processor->prepareToPlay (hostRate, blockSize);
            const auto start = Clock::now();

            for (int slot = 0; slot < parallelFiles; ++slot)
            {
                const auto loadStart = Clock::now();

                if (! processor->loadTrack (slot, files.getReference (slot)))
                {
                    state.SkipWithError ("a benchmark file did not load");
                    return;
                }

                syncStallMs = std::max (syncStallMs, secondsSince (loadStart) * 1000.0);
            }

            syncSeconds += secondsSince (start);
        }

        auto processor = std::make_unique<QuenlarAudioProcessor>();
        processor->prepareToPlay (hostRate, blockSize);
        StallMeter stalls;
        const auto start = Clock::now();

        for (int slot = 0; slot < parallelFiles; ++slot)
            processor->requestLoad (slot, files.getReference (slot));

        dispatchUntilLoaded (*processor);
        const auto seconds = secondsSince (start);
        backgroundSeconds += seconds;
        backgroundStallMs = std::max (backgroundStallMs, stalls.longest);

        if (processor->getNumLoadedTracks() != parallelFiles)
        {
            state.SkipWithError ("a benchmark file did not load in the background");
            return;
        }

        state.SetIterationTime (seconds);
    }

    state.counters["ui_stall_ms"] = backgroundStallMs;
    state.counters["busy_threads_stall_ms"] = stallBesideBusyThreads (std::min (3.0, backgroundSeconds));
    state.counters["sync_stall_ms"] = syncStallMs;
    state.counters["goal_ui_stall_ms"] = 20.0;
    state.counters["background_s"] = backgroundSeconds / (double) state.iterations();
    state.counters["sync_s"] = syncSeconds / (double) state.iterations();
    state.counters["parallel_load_ratio"] = backgroundSeconds / syncSeconds;
    state.counters["goal_parallel_ratio"] = 0.6;
    state.counters["cores"] = juce::SystemStats::getNumCpus();
}

//==============================================================================
constexpr int longSeconds = 600;

/** A ten-minute 48 kHz stereo WAV, and the same file with every sample after its first two
    seconds made exact zeros. */
struct LongFiles
{
    juce::File music;
    juce::File silentTail;
};

const LongFiles& longFiles()
{
    static const LongFiles files = []
    {
        LongFiles made { benchmarkFolder().getChildFile ("ten-minutes.wav"), benchmarkFolder().getChildFile ("two-seconds-then-zeros.wav") };
        auto audio = makeMusicLikeNoise (2, (int) hostRate * longSeconds);

        if (! writeWav (made.music, audio, hostRate, 16))
            return LongFiles {};

        const auto kept = (int) hostRate * 2;
        audio.clear (kept, audio.getNumSamples() - kept);

        if (! writeWav (made.silentTail, audio, hostRate, 16))
            return LongFiles {};

        return made;
    }();
    return files;
}

/** Loads a file in the background into a fresh 48 kHz processor; the seconds it took, or a
    negative number when it did not load. */
double timedBackgroundLoad (const juce::File& file, int64_t* peakBytes = nullptr, double rate = hostRate)
{
    auto processor = std::make_unique<QuenlarAudioProcessor>();
    processor->prepareToPlay (rate, blockSize);

    const auto canMeasurePeak = peakBytes != nullptr && resetPeakResident();
    const auto before = residentBytes ("VmRSS:");
    const auto start = Clock::now();
    processor->requestLoad (0, file);
    dispatchUntilLoaded (*processor);
    const auto seconds = secondsSince (start);

    if (canMeasurePeak && before >= 0)
        *peakBytes = std::max (*peakBytes, residentBytes ("VmHWM:") - before);

    return processor->getNumLoadedTracks() == 1 ? seconds : -1.0;
}

void LoadPeakAgainstDecodedSize (benchmark::State& state)
{
    const auto& files = longFiles();
    int64_t peakBytes = 0;

    for (auto _ : state)
    {
        const auto seconds = timedBackgroundLoad (files.music, &peakBytes);

        if (seconds < 0.0)
        {
            state.SkipWithError ("the benchmark file did not load");
            return;
        }

        state.SetIterationTime (seconds);
    }

    const auto decodedBytes = 2.0 * hostRate * longSeconds * sizeof (float);
    state.counters["peak_load_MB"] = (double) peakBytes / (1024.0 * 1024.0);
    state.counters["decoded_track_MB"] = decodedBytes / (1024.0 * 1024.0);
    state.counters["load_peak_ratio"] = (double) peakBytes / decodedBytes;
    state.counters["goal_peak_ratio"] = 1.1;
}

/** A compressed file's length is known only once it has decoded; its load must still peak at
    about its decoded size. Loaded at its own rate, so that nothing but the decode counts. */
void CompressedLoadPeakAgainstDecodedSize (benchmark::State& state)
{
    const auto& files = tenFlacFiles();
    int64_t peakBytes = 0;

    if (files.isEmpty())
    {
        state.SkipWithError ("the benchmark file could not be written");
        return;
    }

    for (auto _ : state)
    {
        const auto seconds = timedBackgroundLoad (files.getFirst(), &peakBytes, fileRate);

        if (seconds < 0.0)
        {
            state.SkipWithError ("the benchmark file did not load");
            return;
        }

        state.SetIterationTime (seconds);
    }

    const auto decodedBytes = 2.0 * fileRate * fileSeconds * sizeof (float);
    state.counters["peak_load_MB"] = (double) peakBytes / (1024.0 * 1024.0);
    state.counters["decoded_track_MB"] = decodedBytes / (1024.0 * 1024.0);
    state.counters["compressed_load_peak_ratio"] = (double) peakBytes / decodedBytes;
    state.counters["goal_peak_ratio"] = 1.1;
}

void SilentTailAgainstMusic (benchmark::State& state)
{
    const auto& files = longFiles();
    double silentSeconds = 0.0, musicSeconds = 0.0;

    for (auto _ : state)
    {
        const auto music = timedBackgroundLoad (files.music);
        const auto silent = timedBackgroundLoad (files.silentTail);

        if (music < 0.0 || silent < 0.0)
        {
            state.SkipWithError ("a benchmark file did not load");
            return;
        }

        musicSeconds += music;
        silentSeconds += silent;
        state.SetIterationTime (silent);
    }

    state.counters["silent_tail_ms"] = silentSeconds * 1000.0 / (double) state.iterations();
    state.counters["music_ms"] = musicSeconds * 1000.0 / (double) state.iterations();
    state.counters["silence_tail_ratio"] = silentSeconds / musicSeconds;
    state.counters["goal_silence_ratio"] = 1.2;
}
} // namespace

BENCHMARK (PlaybackBlockAgainstPlainCopy)->UseManualTime()->Unit (benchmark::kMicrosecond);
BENCHMARK (LoadTrackAgainstDecodeAndLibebur128)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (BackgroundLoadsAgainstSynchronousLoads)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (LoadPeakAgainstDecodedSize)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (CompressedLoadPeakAgainstDecodedSize)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (2);
BENCHMARK (SilentTailAgainstMusic)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (2);
