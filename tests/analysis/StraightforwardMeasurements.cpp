/*
 * Reference measurements for the tests. Integrated loudness K-weights every channel into whole
 * double-precision copies, then gates overlapping 400 ms blocks, first absolutely at -70 and then
 * relatively at 10 LU below the gated mean. True peak runs every phase of the rate's oversampling
 * filter over every sample, plus one point before and one after the ends, and refines each local
 * maximum with a parabola. Both return -120 when there is nothing to measure.
 */
#include "StraightforwardMeasurements.h"

#include "analysis/KWeighting.h"
#include "analysis/ChannelWeights.h"
#include "analysis/OversamplingFilter.h"

#include <cmath>
#include <vector>

double straightforwardLoudness (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto numChannels = audio.getNumChannels();
    const auto numSamples = (int64_t) audio.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0 || sampleRate <= 0.0)
        return -120.0;

    // At 48 kHz a block is 19200 samples and the step is 4800, so neighbouring blocks overlap by
    // three quarters.
    const auto blockLength = (int64_t) std::llround (sampleRate * 0.4);
    const auto step = (int64_t) std::llround (sampleRate * 0.1);

    // Audio shorter than one block yields no block at all.
    if (blockLength <= 0 || step <= 0 || numSamples < blockLength)
        return -120.0;

    const auto weights = loudnessChannelWeights ({}, numChannels);
    const auto k = kWeightingFor (sampleRate);
    std::vector<std::vector<double>> filtered ((size_t) numChannels, std::vector<double> ((size_t) numSamples));

    for (int c = 0; c < numChannels; ++c)
    {
        // Two biquads in transposed direct form, with the shelf feeding the high-pass; each has
        // its own two states, reset for every channel.
        double s1 = 0, s2 = 0, t1 = 0, t2 = 0;

        for (int64_t n = 0; n < numSamples; ++n)
        {
            const auto x = (double) audio.getSample (c, (int) n);
            const auto y = k.shelf.b0 * x + s1;
            s1 = k.shelf.b1 * x - k.shelf.a1 * y + s2;
            s2 = k.shelf.b2 * x - k.shelf.a2 * y;
            const auto z = k.highPass.b0 * y + t1;
            t1 = k.highPass.b1 * y - k.highPass.a1 * z + t2;
            t2 = k.highPass.b2 * y - k.highPass.a2 * z;
            filtered[(size_t) c][(size_t) n] = z;
        }
    }

    std::vector<double> powers, levels;

    // Only whole blocks count. One second at 48 kHz gives starts from 0 to 28800, which is seven
    // blocks, and a trailing partial block is dropped.
    for (int64_t start = 0; start + blockLength <= numSamples; start += step)
    {
        double power = 0.0;

        for (size_t c = 0; c < filtered.size(); ++c)
        {
            const auto& channel = filtered[c];
            double sum = 0.0;

            for (int64_t i = 0; i < blockLength; ++i)
                sum += channel[(size_t) (start + i)] * channel[(size_t) (start + i)];

            // Each channel adds its weight times its mean square over the block.
            power += weights[c] * sum / (double) blockLength;
        }

        powers.push_back (power);
        // The 1e-12 floor keeps log10 finite for silent blocks, which land near -120.7 and so fail
        // the absolute gate.
        levels.push_back (10.0 * std::log10 (power + 1.0e-12) - 0.691);
    }

    const auto meanOfBlocksAbove = [&] (double threshold, double& mean)
    {
        double sum = 0.0;
        int count = 0;

        for (size_t j = 0; j < powers.size(); ++j)
        {
            // The absolute gate holds in both passes, so the relative pass never admits a block at
            // or below -70.
            if (levels[j] > -70.0 && levels[j] > threshold)
            {
                sum += powers[j];
                ++count;
            }
        }

        mean = count > 0 ? sum / count : 0.0;
        return count > 0;
    };

    double mean = 0.0;

    if (!meanOfBlocksAbove (-70.0, mean))
        return -120.0;

    // The relative gate lies 10 LU below the level of the absolutely gated mean power.
    const auto relativeGate = 10.0 * std::log10 (mean + 1.0e-12) - 0.691 - 10.0;

    if (!meanOfBlocksAbove (relativeGate, mean))
        return -120.0;

    return 10.0 * std::log10 (mean + 1.0e-12) - 0.691;
}

double straightforwardTruePeak (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    if (audio.getNumChannels() <= 0)
        return -120.0;

    const auto& filter = OversamplingFilter::forFactor (OversamplingFilter::factorFor (sampleRate));
    const auto length = audio.getNumSamples();
    double peak = 0.0;

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        // Samples outside the buffer read as zero, so the reconstruction rings out into silence at
        // both ends.
        const auto sample = [&] (int n)
        { return n >= 0 && n < length ? (double) audio.getSample (c, n) : 0.0; };

        // Every point of the reconstruction from the point after sample -1 to the one after
        // the last sample plus one, in order.
        std::vector<double> points;

        // For each n from -1 to length, every one of the factor phases adds one point, giving
        // (length + 2) * factor points in all.
        for (int n = -1; n <= length; ++n)
        {
            for (int p = 0; p < filter.factor; ++p)
            {
                double y = 0.0;

                for (int j = 0; j < OversamplingFilter::numTaps; ++j)
                    y += (double) filter.phase (p)[j] * sample (n + j - OversamplingFilter::halfLength + 1);

                points.push_back (std::abs (y));
            }
        }

        // Local maxima of the points after samples 0 .. length - 1, refined by a parabola.
        for (size_t i = (size_t) filter.factor; i + (size_t) filter.factor < points.size(); ++i)
        {
            const auto a = points[i - 1], b = points[i], c2 = points[i + 1];
            auto value = b;

            // Only a concave peak is refined, using the vertex of the parabola through the three
            // points. With a = 0.8, b = 1 and c = 0.6 this gives 1 + 0.04 / 4.8 = 1.0083; the
            // result is never more than 1.02 b.
            if (b >= a && b >= c2 && a - 2.0 * b + c2 < 0.0)
                value = std::min (b - (a - c2) * (a - c2) / (8.0 * (a - 2.0 * b + c2)), 1.02 * b);

            peak = std::max (peak, value);
        }
    }

    // A buffer of zeros keeps the peak at 0 and reads -120.
    return peak > 0.0 ? 20.0 * std::log10 (peak) : -120.0;
}
