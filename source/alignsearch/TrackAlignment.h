#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

/** Finding where one recording of the same material lines up with another: the lag at which
    their waveforms agree best, by cross-correlating the beginnings of both. Pure computation
    on mono sums at one sample rate; it knows nothing of slots or the processor. */
namespace TrackAlignment
{
/** How much of each track's beginning is compared. */
constexpr double searchSeconds = 30.0;

/** Below this normalised correlation at the best lag, the tracks are not taken to hold the
    same material (or not enough of it in the compared stretch). */
constexpr double minimumCorrelation = 0.5;

/** The mean of a buffer's channels over its first frames, at most maxFrames. */
std::vector<float> monoStart (const juce::AudioBuffer<float>& audio, int maxFrames);

/** One track that others are aligned to. The search runs on a coarse copy of both tracks
    (box-averaged to at most 2^18 values, so the transforms stay at most 2^19 long whatever
    the rate) and then settles the exact lag on the full-rate samples around the coarse peak.
    The reference's spectrum is computed once, so each further track costs one forward and
    one inverse transform. */
class Reference
{
public:
    /** mono: the reference's mono start (see monoStart), at most maxFrames long; others
        compared with it are cut to maxFrames too. */
    Reference (std::vector<float> mono, int maxFrames);
    ~Reference();

    /** The offset that lines `other` (a mono start at the same rate) up with the reference
        when the reference plays at offset 0: other's frame t sounds together with the
        reference's frame t + offset. So if other is the reference with d extra frames at its
        start, the offset is -d. Exact to the sample. Nothing when the best agreement is
        weak (below minimumCorrelation), when two lags agree almost equally well (a periodic
        signal), when either is silent, or when `stop` becomes true. */
    std::optional<int64_t> findOffset (const std::vector<float>& other, const std::atomic<bool>* stop = nullptr) const;

private:
    struct Spectrum;

    std::vector<float> reference;
    int frameLimit = 0;
    int decimation = 1;
    std::unique_ptr<Spectrum> spectrum;

    JUCE_DECLARE_NON_COPYABLE (Reference)
};

/** The offset for `other` against `reference` (both at one rate), comparing their first
    maxFrames frames; see Reference::findOffset. */
std::optional<int64_t> findOffset (const juce::AudioBuffer<float>& reference,
                                   const juce::AudioBuffer<float>& other,
                                   int maxFrames);
} // namespace TrackAlignment
