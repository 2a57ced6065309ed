/*
 * Times how long aligning nine tracks against one reference takes, set beside one forward FFT of
 * 2^19 points timed in the same loop. Each round builds a `TrackAlignment::Reference` from
 * `searchSeconds` of 48 kHz noise and calls `findOffset` on every other track, then times the
 * transform separately. Only the alignment time is reported as the iteration time. The transform
 * time feeds the averaged counters and the ratio.
 */
#include "alignsearch/TrackAlignment.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

std::vector<float> noise (int frames, int seed)
{
    juce::Random random (seed);
    std::vector<float> samples ((size_t) frames);

    for (auto& sample : samples)
        sample = random.nextFloat() - 0.5f;

    return samples;
}
} // namespace

/** Aligning ten 30-second tracks at 48 kHz (what "Align Tracks" does after copying their
    starts), against one forward transform of the length the search uses, measured in the
    same run. The figure says why the alignment runs on a thread of its own. */
static void AlignTenTracksAgainstOneTransform (benchmark::State& state)
{
    constexpr double rate = 48000.0;
    // The number of frames the search covers: `searchSeconds` at 48 kHz.
    const auto frames = (int) (TrackAlignment::searchSeconds * rate);
    const auto reference = noise (frames, 1);
    std::vector<std::vector<float>> others;

    // Nine tracks. Track n starts with n × 100 frames of its own noise, then the reference cut
    // short by the same amount, so every track is as long as the reference.
    for (int track = 1; track < 10; ++track)
    {
        auto other = noise (track * 100, track + 1);
        other.insert (other.end(), reference.begin(), reference.end() - track * 100);
        others.push_back (std::move (other));
    }

    constexpr int transformOrder = 19;
    juce::dsp::FFT fft (transformOrder);
    // 2 << 19 = 1048576 floats, twice the 524288-point transform size, because the real-only
    // forward transform needs that doubled buffer.
    std::vector<float> data ((size_t) (2 << transformOrder), 0.0f);
    double alignSeconds = 0.0, transformSeconds = 0.0;
    int64_t found = 0;

    for (auto _ : state)
    {
        auto start = Clock::now();
        const TrackAlignment::Reference aligned (reference, frames);

        for (const auto& other : others)
            found += aligned.findOffset (other).value_or (0);

        const auto roundSeconds = secondsSince (start);
        alignSeconds += roundSeconds;

        start = Clock::now();
        // Copies 262144 samples, half the transform size.
        std::copy (reference.begin(), reference.begin() + (1 << transformOrder) / 2, data.begin());
        fft.performRealOnlyForwardTransform (data.data(), true);
        benchmark::DoNotOptimize (data.data());
        transformSeconds += secondsSince (start);
        // The manual time is the alignment round alone, so the benchmark's own figure excludes the
        // transform.
        state.SetIterationTime (roundSeconds);
    }

    benchmark::DoNotOptimize (found);
    const auto rounds = (double) state.iterations();
    state.counters["align_ms"] = alignSeconds * 1000.0 / rounds;
    state.counters["transform_ms"] = transformSeconds * 1000.0 / rounds;
    // Summed over the same rounds, so this is also the ratio of the per-round averages.
    state.counters["ratio_to_transform"] = alignSeconds / transformSeconds;
}

BENCHMARK (AlignTenTracksAgainstOneTransform)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (2);
