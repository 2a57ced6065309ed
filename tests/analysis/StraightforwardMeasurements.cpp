#include "StraightforwardMeasurements.h"

#include "analysis/KWeighting.h"
#include "analysis/TruePeakFilter.h"

#include <cmath>
#include <vector>

double straightforwardLoudness (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    const auto numChannels = audio.getNumChannels();
    const auto numSamples = (int64_t) audio.getNumSamples();

    if (numChannels <= 0 || numSamples <= 0 || sampleRate <= 0.0)
        return -120.0;

    const auto blockLength = (int64_t) std::llround (sampleRate * 0.4);
    const auto step = (int64_t) std::llround (sampleRate * 0.1);

    if (blockLength <= 0 || step <= 0 || numSamples < blockLength)
        return -120.0;

    const auto measured = std::min (numChannels, 2);
    const auto k = kWeightingFor (sampleRate);
    std::vector<std::vector<double>> filtered ((size_t) measured, std::vector<double> ((size_t) numSamples));

    for (int c = 0; c < measured; ++c)
    {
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

    for (int64_t start = 0; start + blockLength <= numSamples; start += step)
    {
        double power = 0.0;

        for (const auto& channel : filtered)
        {
            double sum = 0.0;

            for (int64_t i = 0; i < blockLength; ++i)
                sum += channel[(size_t) (start + i)] * channel[(size_t) (start + i)];

            power += sum / (double) blockLength;
        }

        if (measured == 1)
            power *= 2.0;

        powers.push_back (power);
        levels.push_back (10.0 * std::log10 (power + 1.0e-12) - 0.691);
    }

    const auto meanOfBlocksAbove = [&] (double threshold, double& mean)
    {
        double sum = 0.0;
        int count = 0;

        for (size_t j = 0; j < powers.size(); ++j)
        {
            if (levels[j] > threshold)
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

    const auto relativeGate = 10.0 * std::log10 (mean + 1.0e-12) - 0.691 - 10.0;

    if (!meanOfBlocksAbove (relativeGate, mean))
        return -120.0;

    return 10.0 * std::log10 (mean + 1.0e-12) - 0.691;
}

double straightforwardTruePeak (const juce::AudioBuffer<float>& audio, double sampleRate)
{
    using namespace truePeakFilter;

    if (audio.getNumChannels() <= 0)
        return -120.0;

    const auto phaseStep = phaseStepFor (sampleRate);
    float peak = 0.0f;

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        float history[16]{};

        for (int n = 0; n < audio.getNumSamples(); ++n)
        {
            for (int i = 15; i > 0; --i)
                history[i] = history[i - 1];

            history[0] = audio.getSample (c, n);
            auto e = std::abs (history[0]);

            for (int p = 0; phaseStep != 0 && p < numPhases; p += phaseStep)
            {
                double y = 0.0;

                for (int k = 0; k < numTaps; ++k)
                    y += taps[p][k] * (double) history[k];

                e = std::max (e, (float) std::abs (y));
            }

            peak = std::max (peak, e);
        }
    }

    return peak > 0.0f ? 20.0 * std::log10 ((double) peak) : -120.0;
}
