// `quenlar measure` over a folder of masters against the plain way of getting the same
// figures: decoding each file with the framework's reader and measuring it with the
// reference meter (libebur128, integrated + true peak), one file after another. Both run on
// the same files in the same run, so the ratio holds however busy the machine is.

#include "ReferenceMeter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#if JUCE_LINUX
#include <unistd.h>
#endif

namespace
{
using Clock = std::chrono::steady_clock;

constexpr int numFiles = 10;
constexpr double fileRate = 44100.0;
constexpr double fileSeconds = 300.0;

/** Ten five-minute stereo 24-bit WAV masters of music-like noise, each different, written
    once into a temporary folder that goes with the program. */
class Masters
{
public:
    Masters()
    {
        folder.createDirectory();

        for (int i = 0; i < numFiles; ++i)
            files.add (write (i));

#if JUCE_LINUX
        // Written back to disk now, so that the write-back does not compete with whichever
        // side is timed first.
        sync();
#endif
    }

    ~Masters()
    {
        folder.deleteRecursively();
    }

    juce::Array<juce::File> files;

private:
    juce::File write (int index)
    {
        const auto length = (int) (fileRate * fileSeconds);
        const auto stretch = (int) (fileRate * 0.5);
        juce::AudioBuffer<float> audio (2, length);
        uint64_t state = uint64_t{0x9e3779b97f4a7c15} + (uint64_t) index * uint64_t{0x632be59bd9b4e019};

        const auto uniform = [&state]
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            return (float) (state >> 40) / (float) (1ull << 24);
        };

        for (int c = 0; c < 2; ++c)
        {
            auto* samples = audio.getWritePointer (c);
            float tilt = 0.0f, level = 0.0f;

            for (int i = 0; i < length; ++i)
            {
                if (i % stretch == 0)
                    level = 0.25f * std::pow (10.0f, -18.0f * uniform() / 20.0f);

                const auto noise = uniform() + uniform() + uniform() - 1.5f;
                tilt += 0.2f * (noise - tilt);
                samples[i] = level * (0.6f * noise + 1.2f * tilt);
            }
        }

        const auto file = folder.getChildFile ("master" + juce::String (index + 1) + ".wav");
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (stream->openedOk() ? wav.createWriterFor (stream.get(), fileRate, 2, 24, {}, 0)
                                                                            : nullptr);

        if (writer != nullptr)
        {
            stream.release();
            writer->writeFromAudioSampleBuffer (audio, 0, length);
        }

        return file;
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("quenlar-cli-benchmark", {}, false);
};

const Masters& masters()
{
    static const Masters made;
    return made;
}

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

bool runCliMeasure (const juce::File& program, const juce::Array<juce::File>& files)
{
    juce::StringArray arguments{program.getFullPathName(), "measure", "--json"};

    for (const auto& file : files)
        arguments.add (file.getFullPathName());

    juce::ChildProcess child;

    if (! child.start (arguments, juce::ChildProcess::wantStdOut))
        return false;

    // Read while it runs, so that a full pipe can never stall it.
    const auto output = child.readAllProcessOutput();
    return child.waitForProcessToFinish (600000) && child.getExitCode() == 0 && output.contains ("integratedLoudness");
}

void cliMeasureAgainstDecodeAndReference (benchmark::State& state)
{
    const juce::File program (juce::SystemStats::getEnvironmentVariable ("QUENLAR_CLI", {}));

    if (! juce::File::isAbsolutePath (program.getFullPathName()) || ! program.existsAsFile())
    {
        state.SkipWithError ("QUENLAR_CLI does not name the built program");
        return;
    }

    const auto& files = masters().files;
    double cliTotal = 0.0, referenceTotal = 0.0;

    for (auto _ : state)
    {
        const auto start = Clock::now();

        if (! runCliMeasure (program, files))
        {
            state.SkipWithError ("quenlar measure failed");
            return;
        }

        const auto cliSeconds = secondsSince (start);
        const auto referenceStart = Clock::now();

        for (const auto& file : files)
            benchmark::DoNotOptimize (decodeAndMeasureWithReference (file));

        cliTotal += cliSeconds;
        referenceTotal += secondsSince (referenceStart);
        state.SetIterationTime (cliSeconds);
    }

    const auto iterations = (double) state.iterations();
    state.counters["cli_ms"] = 1000.0 * cliTotal / iterations;
    state.counters["reference_ms"] = 1000.0 * referenceTotal / iterations;
    state.counters["cli_measure_ratio"] = cliTotal / referenceTotal;
    state.counters["cores"] = juce::SystemStats::getNumCpus();
}
} // namespace

// The ratio is the figure to watch: the console program should take at most 0.15 of the
// decode-then-measure reference's time for the same ten masters.
BENCHMARK (cliMeasureAgainstDecodeAndReference)
    ->Name ("cli_measure/ten_5min_44k1_masters")
    ->UseManualTime()
    ->Iterations (1)
    ->Unit (benchmark::kMillisecond);
