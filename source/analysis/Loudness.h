#pragma once

#include "analysis/LoudnessFigures.h"
#include "analysis/StopRequest.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Integrated, momentary-maximum, short-term-maximum loudness, loudness range and the
    short-term curve of a buffer at the given rate, in one pass (ITU-R BS.1770 with EBU
    Tech 3341 and 3342).

    The channels count as BS.1770 weighs them by the layout's channel types (see
    loudnessChannelWeights); an empty layout means the usual one for the buffer's channel
    count, and a one-channel buffer counts twice. The K-weighted signal is never stored:
    sums of squares are gathered per 100 ms while filtering, so the working memory is a few
    values per 100 ms of audio whatever the track's length. When shouldStop asks to stop,
    the measurement returns early with meaningless figures. */
LoudnessFigures measureLoudness (const juce::AudioBuffer<float>& audio, double sampleRate,
                                 const juce::AudioChannelSet& layout = {}, const StopRequest& shouldStop = {});

/** The integrated loudness alone, in LUFS; -120.0 when the buffer has no measurable loudness. */
double measureIntegratedLoudness (const juce::AudioBuffer<float>& audio, double sampleRate,
                                  const StopRequest& shouldStop = {});

/** Whether a buffer of this many samples holds one 400 ms gating block, without which no
    loudness can be measured. A track that does and still has no loudness is too quiet: all
    of it lies below the -70 LUFS absolute gate. */
bool isLongEnoughToMeasure (int64_t numSamples, double sampleRate);
