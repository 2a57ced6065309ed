#include "insertgroup/LiveTruePeak.h"

#include <algorithm>
#include <cmath>

namespace
{
// As in the file measurement: a parabola never places a maximum further above its point.
constexpr double largestRefinement = 1.02;
} // namespace

void LiveTruePeak::prepare (double sampleRate)
{
    filter = &OversamplingFilter::forFactor (OversamplingFilter::factorFor (sampleRate));
    reset();
}

void LiveTruePeak::reset() noexcept
{
    for (auto& channel : channels)
        channel = Channel{};

    largest = 0.0;
    published = 0.0;
}

void LiveTruePeak::process (const float* left, const float* right, int numSamples) noexcept
{
    if (filter == nullptr)
        return;

    for (int i = 0; i < numSamples; ++i)
    {
        addSample (channels[0], left[i]);
        addSample (channels[1], right[i]);
    }

    published.store (largest, std::memory_order_relaxed);
}

void LiveTruePeak::addSample (Channel& channel, float sample) noexcept
{
    // A sample that is not a number would stay in the history for a while and poison the
    // peak for good.
    sample = std::isfinite (sample) ? sample : 0.0f;
    channel.history[channel.position] = sample;
    channel.history[channel.position + taps] = sample;
    channel.position = (channel.position + 1) % taps;

    // The window now holds samples n - 15 .. n + 16 for n, the sample 16 before the newest;
    // phase 0 is n itself.
    const auto* window = channel.history + channel.position;
    addPoint (channel, std::abs ((double) window[OversamplingFilter::halfLength - 1]));

    for (int p = 1; p < filter->factor; ++p)
    {
        const auto* h = filter->phase (p);
        float sum = 0.0f;

        for (int j = 0; j < taps; ++j)
            sum += h[j] * window[j];

        addPoint (channel, std::abs ((double) sum));
    }
}

void LiveTruePeak::addPoint (Channel& channel, double point) noexcept
{
    const auto a = channel.before, b = channel.last, c = point;
    auto peak = b;

    if (b >= a && b >= c)
    {
        const auto curvature = a - 2.0 * b + c;

        if (curvature < 0.0)
            peak = std::min (b - 0.125 * (a - c) * (a - c) / curvature, b * largestRefinement);
    }

    largest = std::max ({largest, peak, c});
    channel.before = b;
    channel.last = c;
}

double LiveTruePeak::peakDb() const noexcept
{
    const auto peak = published.load (std::memory_order_relaxed);

    if (! (peak > 0.0))
        return unmeasurable;

    const auto level = 20.0 * std::log10 (peak);
    return std::isfinite (level) && level > unmeasurable ? level : unmeasurable;
}
