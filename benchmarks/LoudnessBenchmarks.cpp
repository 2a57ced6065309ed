// Our loudness figures (integrated, momentary and short-term maxima, range, curve) and true
// peak against the reference meter (libebur128 in its integrated + true-peak + range mode),
// timed alternately on the same buffers in the same run so that the ratio holds however busy
// the machine is.

#include "analysis/Loudness.h"
#include "analysis/TruePeak.h"

#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#if JUCE_LINUX
#include <malloc.h>
#endif

namespace
{
using Clock = std::chrono::steady_clock;

/** A stereo test programme and the same samples interleaved, as the reference meter takes
    them (prepared outside the timed region). */
struct Programme
{
    juce::AudioBuffer<float> planar;
    std::vector<float> interleaved;
};

enum class Kind
{
    /** Noise shaped like music: roughly Gaussian samples with a gentle low-pass tilt, and a
        level that moves every half second within 18 dB, around -14 LUFS. */
    musicLike,

    /** Uniform white noise at one level: nearly every stretch comes close to the peak, so
        the true peak can skip almost nothing. The slowest case for us. */
    constantNoise
};

Programme makeProgramme (Kind kind, double sampleRate, double seconds)
{
    const auto length = (int) std::lround (sampleRate * seconds);
    const auto stretch = (int) std::lround (sampleRate * 0.5);
    Programme programme{juce::AudioBuffer<float> (2, length), std::vector<float> ((size_t) length * 2)};

    uint64_t state = 0x9e3779b97f4a7c15ull;
    const auto uniform = [&state]
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (float) (state >> 40) / (float) (1ull << 24);
    };

    std::vector<float> envelope ((size_t) (length / stretch + 1));

    for (auto& level : envelope)
        level = 0.25f * std::pow (10.0f, -18.0f * uniform() / 20.0f);

    for (int c = 0; c < 2; ++c)
    {
        auto* samples = programme.planar.getWritePointer (c);
        float tilt = 0.0f;

        for (int i = 0; i < length; ++i)
        {
            if (kind == Kind::constantNoise)
            {
                samples[i] = 0.5f * (2.0f * uniform() - 1.0f);
            }
            else
            {
                const auto noise = uniform() + uniform() + uniform() - 1.5f;
                tilt += 0.2f * (noise - tilt);
                samples[i] = envelope[(size_t) (i / stretch)] * (0.6f * noise + 1.2f * tilt);
            }

            programme.interleaved[(size_t) i * 2 + (size_t) c] = samples[i];
        }
    }

    return programme;
}

const Programme& programmeFor (Kind kind, double sampleRate, double seconds)
{
    static std::map<std::tuple<Kind, double, double>, Programme> made;
    const auto key = std::make_tuple (kind, sampleRate, seconds);
    auto found = made.find (key);

    if (found == made.end())
        found = made.emplace (key, makeProgramme (kind, sampleRate, seconds)).first;

    return found->second;
}

/** The reference meter's figures on the programme: integrated loudness and true peak, and
    the loudness range as well when `withRange`. */
double measureWithReference (const Programme& programme, double sampleRate, bool withRange)
{
    const auto mode = EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK | (withRange ? EBUR128_MODE_LRA : 0);
    auto* state = ebur128_init (2, (unsigned long) sampleRate, mode);

    if (state == nullptr)
        return 0.0;

    ebur128_add_frames_float (state, programme.interleaved.data(), (size_t) programme.planar.getNumSamples());
    double loudness = 0.0, peak = 0.0, range = 0.0;
    ebur128_loudness_global (state, &loudness);

    if (withRange)
        ebur128_loudness_range (state, &range);

    for (unsigned int c = 0; c < 2; ++c)
    {
        double channelPeak = 0.0;
        ebur128_true_peak (state, c, &channelPeak);
        peak = std::max (peak, channelPeak);
    }

    ebur128_destroy (&state);
    return loudness + peak + range;
}

/** How much the process's peak resident memory grows while `work` runs, in bytes, or -1
    where the system cannot tell. Free heap pages are returned first, so that the work's
    allocations show up as new resident memory. */
template <typename Work>
double peakMemoryGrowth (Work&& work)
{
#if JUCE_LINUX
    const auto peakResident = []
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind ("VmHWM:", 0) == 0)
                return std::stod (line.substr (6)) * 1024.0;

        return -1.0;
    };

    malloc_trim (0);
    {
        std::ofstream clearRefs ("/proc/self/clear_refs");
        clearRefs << "5"; // resets the peak to what is resident now

        if (!clearRefs)
            return -1.0;
    }

    const auto before = peakResident();
    work();
    const auto after = peakResident();
    return before < 0.0 || after < 0.0 ? -1.0 : after - before;
#else
    work();
    return -1.0;
#endif
}

double secondsBetween (Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double> (end - start).count();
}

void loudnessAndTruePeakAgainstReference (benchmark::State& state, Kind kind, double sampleRate, double seconds)
{
    const auto& programme = programmeFor (kind, sampleRate, seconds);
    const auto extraBytes = peakMemoryGrowth ([&]
                                              { benchmark::DoNotOptimize (measureLoudness (programme.planar, sampleRate)); });
    double loudnessTotal = 0.0, truePeakTotal = 0.0, referenceTotal = 0.0, plainReferenceTotal = 0.0;

    for (auto _ : state)
    {
        const auto start = Clock::now();
        benchmark::DoNotOptimize (measureLoudness (programme.planar, sampleRate));
        const auto loudnessDone = Clock::now();
        benchmark::DoNotOptimize (measureTruePeak (programme.planar, sampleRate));
        const auto oursDone = Clock::now();
        benchmark::DoNotOptimize (measureWithReference (programme, sampleRate, true));
        const auto referenceDone = Clock::now();
        benchmark::DoNotOptimize (measureWithReference (programme, sampleRate, false));
        const auto plainReferenceDone = Clock::now();

        loudnessTotal += secondsBetween (start, loudnessDone);
        truePeakTotal += secondsBetween (loudnessDone, oursDone);
        referenceTotal += secondsBetween (oursDone, referenceDone);
        plainReferenceTotal += secondsBetween (referenceDone, plainReferenceDone);
        state.SetIterationTime (secondsBetween (start, oursDone));
    }

    const auto iterations = (double) state.iterations();
    const auto oursTotal = loudnessTotal + truePeakTotal;
    state.counters["ours_ms"] = 1000.0 * oursTotal / iterations;
    state.counters["loudness_ms"] = 1000.0 * loudnessTotal / iterations;
    state.counters["true_peak_ms"] = 1000.0 * truePeakTotal / iterations;
    state.counters["reference_ms"] = 1000.0 * referenceTotal / iterations;
    state.counters["meter_ratio"] = oursTotal / referenceTotal;

    // Our whole measurement against the reference's integrated loudness and true peak alone.
    state.counters["plain_reference_ms"] = 1000.0 * plainReferenceTotal / iterations;
    state.counters[kind == Kind::constantNoise ? "measure_ratio_noise" : "measure_ratio_music"] = oursTotal / plainReferenceTotal;
    state.counters["loudness_extra_MB"] = extraBytes < 0.0 ? -1.0 : extraBytes / (1024.0 * 1024.0);
    state.counters["full_signal_MB"] = 2.0 * (double) programme.planar.getNumSamples() * sizeof (double) / (1024.0 * 1024.0);
}
} // namespace

// meter_ratio is the figure to watch: all our figures together should take at most a fifth
// of the reference meter's time on every buffer. measure_ratio_music (at most 0.1) and
// measure_ratio_noise (at most 0.2) set the same measurement against the reference's
// integrated loudness and true peak alone.
BENCHMARK_CAPTURE (loudnessAndTruePeakAgainstReference, stereo_60s_48k, Kind::musicLike, 48000.0, 60.0)
    ->UseManualTime()
    ->Iterations (4)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (loudnessAndTruePeakAgainstReference, stereo_60s_44k1, Kind::musicLike, 44100.0, 60.0)
    ->UseManualTime()
    ->Iterations (4)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (loudnessAndTruePeakAgainstReference, stereo_60s_96k, Kind::musicLike, 96000.0, 60.0)
    ->UseManualTime()
    ->Iterations (4)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (loudnessAndTruePeakAgainstReference, stereo_60s_192k, Kind::musicLike, 192000.0, 60.0)
    ->UseManualTime()
    ->Iterations (2)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (loudnessAndTruePeakAgainstReference, stereo_10min_48k, Kind::musicLike, 48000.0, 600.0)
    ->UseManualTime()
    ->Iterations (2)
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (loudnessAndTruePeakAgainstReference, stereo_60s_48k_constant_noise, Kind::constantNoise, 48000.0, 60.0)
    ->UseManualTime()
    ->Iterations (4)
    ->Unit (benchmark::kMillisecond);
