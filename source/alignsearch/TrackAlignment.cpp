#include "alignsearch/TrackAlignment.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>

namespace
{
/** The coarse copies hold at most this many values, which bounds the transform length. */
constexpr int maximumCoarseFrames = 1 << 18;

/** A second lag that agrees this nearly as well as the best one makes the answer a guess:
    a periodic signal matches itself one period away almost as well as in place. */
constexpr double ambiguityRatio = 0.995;

bool stopRequested (const std::atomic<bool>* stop)
{
    return stop != nullptr && stop->load();
}

/** Box averages of `factor` frames each: a crude low-pass that keeps where the material is
    in time, which is all the coarse search needs. */
std::vector<float> boxAverage (const std::vector<float>& mono, int factor)
{
    if (factor <= 1)
        return mono;

    const auto frames = (int) mono.size();
    std::vector<float> coarse ((size_t) ((frames + factor - 1) / factor));

    for (size_t k = 0; k < coarse.size(); ++k)
    {
        const auto first = (int) k * factor;
        const auto last = std::min (frames, first + factor);
        double sum = 0.0;

        for (int i = first; i < last; ++i)
            sum += mono[(size_t) i];

        coarse[k] = (float) (sum / (double) (last - first));
    }

    return coarse;
}

double energy (const float* samples, int64_t count)
{
    double sum = 0.0;

    for (int64_t i = 0; i < count; ++i)
        sum += (double) samples[i] * (double) samples[i];

    return sum;
}

/** How a lag pairs the two tracks: reference frames [first, end) meet other's frames
    [first + lag, end + lag). */
struct Overlap
{
    int64_t first = 0;
    int64_t end = 0;

    Overlap (int64_t referenceFrames, int64_t otherFrames, int64_t lag)
        : first (std::max<int64_t> (0, -lag))
        , end (std::min (referenceFrames, otherFrames - lag))
    {
    }

    int64_t length() const { return std::max<int64_t> (0, end - first); }
};

double dotAtLag (const std::vector<float>& reference, const std::vector<float>& other, int64_t lag)
{
    const Overlap overlap ((int64_t) reference.size(), (int64_t) other.size(), lag);
    double sum = 0.0;

    for (auto t = overlap.first; t < overlap.end; ++t)
        sum += (double) reference[(size_t) t] * (double) other[(size_t) (t + lag)];

    return sum;
}

double normalisedCorrelation (const std::vector<float>& reference, const std::vector<float>& other, int64_t lag)
{
    const Overlap overlap ((int64_t) reference.size(), (int64_t) other.size(), lag);

    if (overlap.length() <= 0)
        return 0.0;

    const auto referenceEnergy = energy (reference.data() + overlap.first, overlap.length());
    const auto otherEnergy = energy (other.data() + overlap.first + lag, overlap.length());

    if (! (referenceEnergy > 0.0) || ! (otherEnergy > 0.0))
        return 0.0;

    return dotAtLag (reference, other, lag) / std::sqrt (referenceEnergy * otherEnergy);
}

/** The coarse correlation of every lag from -(referenceLength - 1) to otherLength - 1, as
    the inverse transform leaves it: lag l at index l, a negative lag wrapped to size + l. */
struct CoarseCorrelation
{
    const std::vector<float>& values;
    int size = 0;
    int64_t lowest = 0;
    int64_t highest = 0;

    double magnitudeAt (int64_t lag) const
    {
        return std::abs ((double) values[(size_t) (lag >= 0 ? lag : size + lag)]);
    }

    int64_t peak() const
    {
        auto best = lowest;

        for (auto lag = lowest; lag <= highest; ++lag)
            if (magnitudeAt (lag) > magnitudeAt (best))
                best = lag;

        return best;
    }

    /** Whether some lag beyond the peak's own lobe (down its slopes to the first dip on
        either side) agrees nearly as well as the peak. */
    bool isAmbiguous (int64_t best) const
    {
        auto left = best;

        while (left > lowest && magnitudeAt (left - 1) <= magnitudeAt (left))
            --left;

        auto right = best;

        while (right < highest && magnitudeAt (right + 1) <= magnitudeAt (right))
            ++right;

        const auto limit = magnitudeAt (best) * ambiguityRatio;

        for (auto lag = lowest; lag <= highest; ++lag)
            if ((lag < left || lag > right) && magnitudeAt (lag) >= limit)
                return true;

        return false;
    }
};
} // namespace

namespace TrackAlignment
{
struct Reference::Spectrum
{
    explicit Spectrum (int order)
        : fft (order)
        , size (1 << order)
    {
    }

    /** A zero-padded signal's transform, in the framework's interleaved real-only layout. */
    std::vector<float> transform (const std::vector<float>& signal) const
    {
        std::vector<float> data ((size_t) size * 2, 0.0f);
        std::copy (signal.begin(), signal.end(), data.begin());
        fft.performRealOnlyForwardTransform (data.data(), true);
        return data;
    }

    juce::dsp::FFT fft;
    int size;
    std::vector<float> reference;
    int64_t referenceLength = 0;
};

std::vector<float> monoStart (const juce::AudioBuffer<float>& audio, int maxFrames)
{
    const auto frames = std::max (0, std::min (maxFrames, audio.getNumSamples()));
    const auto channels = audio.getNumChannels();
    std::vector<float> mono ((size_t) frames, 0.0f);

    if (channels <= 0 || frames == 0)
        return mono;

    for (int channel = 0; channel < channels; ++channel)
        juce::FloatVectorOperations::add (mono.data(), audio.getReadPointer (channel), frames);

    juce::FloatVectorOperations::multiply (mono.data(), 1.0f / (float) channels, frames);
    return mono;
}

Reference::Reference (std::vector<float> mono, int maxFrames)
    : reference (std::move (mono))
    , frameLimit (std::max (1, maxFrames))
{
    if (reference.size() > (size_t) frameLimit)
        reference.resize ((size_t) frameLimit);

    decimation = std::max (1, (frameLimit + maximumCoarseFrames - 1) / maximumCoarseFrames);

    const auto coarse = boxAverage (reference, decimation);
    const auto longestOther = (frameLimit + decimation - 1) / decimation;

    // Long enough that no lag wraps onto another.
    int order = 1;

    while ((1 << order) < (int) coarse.size() + longestOther - 1)
        ++order;

    spectrum = std::make_unique<Spectrum> (order);
    spectrum->reference = spectrum->transform (coarse);
    spectrum->referenceLength = (int64_t) coarse.size();
}

Reference::~Reference() = default;

std::optional<int64_t> Reference::findOffset (const std::vector<float>& otherStart, const std::atomic<bool>* stop) const
{
    std::vector<float> other (otherStart.begin(), otherStart.begin() + (std::ptrdiff_t) std::min (otherStart.size(), (size_t) frameLimit));

    if (reference.empty() || other.empty() || stopRequested (stop))
        return std::nullopt;

    if (! (energy (reference.data(), (int64_t) reference.size()) > 0.0) || ! (energy (other.data(), (int64_t) other.size()) > 0.0))
        return std::nullopt;

    // The coarse search: the correlation of every lag at once, as the inverse transform of
    // the reference's conjugate spectrum times the other's.
    const auto coarseOther = boxAverage (other, decimation);
    auto product = spectrum->transform (coarseOther);

    if (stopRequested (stop))
        return std::nullopt;

    for (int bin = 0; bin <= spectrum->size / 2; ++bin)
    {
        const auto k = (size_t) bin * 2;
        const std::complex<float> r (spectrum->reference[k], spectrum->reference[k + 1]);
        const std::complex<float> o (product[k], product[k + 1]);
        const auto c = std::conj (r) * o;
        product[k] = c.real();
        product[k + 1] = c.imag();
    }

    spectrum->fft.performRealOnlyInverseTransform (product.data());

    if (stopRequested (stop))
        return std::nullopt;

    const CoarseCorrelation coarse{product, spectrum->size, 1 - spectrum->referenceLength, (int64_t) coarseOther.size() - 1};
    const auto coarsePeak = coarse.peak();

    if (coarse.isAmbiguous (coarsePeak))
        return std::nullopt;

    // The exact lag: the coarse peak is within a coarse step of it, so every full-rate lag
    // two steps either side is tried sample by sample.
    const auto lowest = 1 - (int64_t) reference.size();
    const auto highest = (int64_t) other.size() - 1;
    const auto from = std::max (lowest, (coarsePeak - 2) * decimation);
    const auto to = std::min (highest, (coarsePeak + 2) * decimation);
    auto bestLag = from;
    auto bestMagnitude = -1.0;

    for (auto lag = from; lag <= to; ++lag)
    {
        if (stopRequested (stop))
            return std::nullopt;

        const auto magnitude = std::abs (dotAtLag (reference, other, lag));

        if (magnitude > bestMagnitude)
        {
            bestMagnitude = magnitude;
            bestLag = lag;
        }
    }

    // Opposite polarity lines up just as well, so only the strength counts.
    if (std::abs (normalisedCorrelation (reference, other, bestLag)) < minimumCorrelation)
        return std::nullopt;

    return -bestLag;
}

std::optional<int64_t> findOffset (const juce::AudioBuffer<float>& reference,
                                   const juce::AudioBuffer<float>& other,
                                   int maxFrames)
{
    const Reference aligned (monoStart (reference, maxFrames), maxFrames);
    return aligned.findOffset (monoStart (other, maxFrames));
}
} // namespace TrackAlignment
