#pragma once

#include "track/SharedDouble.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <limits>
#include <vector>

/** One of the processor's ten track slots: a decoded file at the host rate, with what the
    window and the loudness match need to know about it. */
struct TrackSlot
{
    static constexpr double unmeasured = -120.0;

    /** The rate of the file the track was decoded from. */
    double fileSampleRate = 0.0;
    /** The source's integer PCM word length; 0 for float and compressed sources. */
    int sourcePcmBits = 0;
    /** The track at the host rate, and the only copy of its audio that is held: a rate change
        converts it again from the file, or from this copy when the file is gone. */
    juce::AudioBuffer<float> playAudio;
    /** The largest magnitude among playAudio's samples, found when the track is built.
        Infinity for a track put in place any other way: the engine then watches every
        sample it renders from it, where a known peak lets it skip that watch. */
    float samplePeak = std::numeric_limits<float>::infinity();
    juce::String name;
    /** The file the track was loaded from, so that a record of a listening test can say
        exactly which bytes were heard. */
    juce::File file;
    bool loaded = false;
    /** The file held fewer frames than its header gave; the track is what it held. */
    bool shorterThanHeader = false;
    std::vector<float> waveform;
    /** Short-term loudness every 100 ms (see LoudnessFigures), written with the other
        measurements while loading and read by the window like the waveform. */
    std::vector<float> loudnessCurve;

    // The analysis worker stores these while the window reads them.
    SharedDouble loudness{unmeasured};
    SharedDouble truePeak{unmeasured};
    SharedDouble matchGainDb{0.0};
    SharedDouble momentaryMax{unmeasured};
    SharedDouble shortTermMax{unmeasured};
    SharedDouble loudnessRange{unmeasured};
    /** The file's own integrated loudness, every channel weighed as BS.1770 has it by the
        file's layout. For a multichannel file this differs from `loudness`, which is that of
        the stereo downmix that plays (and that the match uses). */
    SharedDouble fileLoudness{unmeasured};

    /** What the window shows of a slot's measurements, read once each. */
    struct Measurements
    {
        double loudness = unmeasured;
        double truePeak = unmeasured;
        double matchGainDb = 0.0;
        double momentaryMax = unmeasured;
        double shortTermMax = unmeasured;
        double loudnessRange = unmeasured;
    };

    Measurements measurements() const;

    /** Returns the slot to the empty state, releasing the audio storage. */
    void clear();
};
