/*
 * Drives several Inserts of one group the way a host does, plus the stereo test signals the insert
 * tests feed them. The constructor makes the Inserts, puts each in the group and prepares it.
 * `run` then repeatedly advances whichever Insert has processed the fewest samples by one of its
 * own blocks, in place over a copy of its input. It fires the cue callback as that smallest clock
 * passes each cue point.
 */
#include "InsertRig.h"

#include <cmath>

InsertRig::InsertRig (int count, int groupNumber, std::vector<int> sizes)
    : blockSizes (std::move (sizes))
{
    // Every Insert joins the group in this loop before any of them is prepared in the next one.
    for (int i = 0; i < count; ++i)
    {
        inserts.push_back (std::make_unique<QuenlarInsertProcessor>());
        inserts.back()->chooseGroup (groupNumber);
    }

    for (int i = 0; i < count; ++i)
    {
        // Block sizes repeat over the Inserts: with sizes {512, 480, 1000} each of three Inserts
        // gets its own, while {512} gives every Insert 512.
        inserts[(size_t) i]->setRateAndBufferSizeDetails (rate, blockSizes[(size_t) i % blockSizes.size()]);
        inserts[(size_t) i]->prepareToPlay (rate, blockSizes[(size_t) i % blockSizes.size()]);
    }
}

std::vector<juce::AudioBuffer<float>> InsertRig::run (const std::vector<juce::AudioBuffer<float>>& inputs,
                                                      const std::vector<int>& cuePoints,
                                                      const std::function<void (int)>& atCue)
{
    const auto count = inserts.size();
    std::vector<juce::AudioBuffer<float>> outputs;
    std::vector<int> done (count, 0);
    // The first input's length bounds every Insert, so the inputs are taken to be equally long.
    const auto length = inputs.front().getNumSamples();
    size_t nextCue = 0;
    juce::MidiBuffer midi;

    for (const auto& input : inputs)
        outputs.emplace_back (input);

    for (;;)
    {
        size_t behind = 0;

        // Ties go to the lowest index, so with equal block sizes the Inserts take turns in order.
        for (size_t i = 1; i < count; ++i)
            if (done[i] < done[behind])
                behind = i;

        if (done[behind] >= length)
            break;

        // Several cues can fire before one block: with 1000-sample blocks, cues 12000 and 12100
        // are both passed when the slowest clock reaches 13000.
        while (nextCue < cuePoints.size() && done[behind] >= cuePoints[nextCue])
        {
            if (atCue)
                atCue ((int) nextCue);

            ++nextCue;
        }

        // The last block is cut to what is left: with blocks of 37 over 48000 samples, 1297 full
        // blocks leave a final one of 11.
        const auto size = std::min (blockSizes[behind % blockSizes.size()], length - done[behind]);
        // A view into the output at this Insert's clock, so processBlock overwrites the copied
        // input in place.
        juce::AudioBuffer<float> block (outputs[behind].getArrayOfWritePointers(), 2, done[behind], size);
        inserts[behind]->processBlock (block, midi);
        done[behind] += size;
    }

    return outputs;
}

juce::AudioBuffer<float> stereoSine (double frequency, double levelDb, int numSamples, double rate)
{
    juce::AudioBuffer<float> buffer (2, numSamples);
    // Converts dBFS to a peak amplitude: -6 dB gives about 0.501.
    const auto amplitude = std::pow (10.0, levelDb / 20.0);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate + 0.7 * c)));

    return buffer;
}

juce::AudioBuffer<float> steppedNoise (const std::vector<double>& levelsDb, int samplesPerLevel, int seed)
{
    juce::AudioBuffer<float> buffer (2, (int) levelsDb.size() * samplesPerLevel);
    juce::Random random (seed);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // The section index is the sample index over the section length: with 64000 samples per
        // level, sample 70000 takes the second level. The level sets the peak of uniform noise in
        // [-1, 1), not its RMS.
        const auto amplitude = (float) std::pow (10.0, levelsDb[(size_t) (i / samplesPerLevel)] / 20.0);

        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, amplitude * (random.nextFloat() * 2.0f - 1.0f));
    }

    return buffer;
}

void InsertRig::nameTrack (int insert, const juce::String& name) const
{
    juce::AudioProcessor::TrackProperties properties;
    properties.name = name;
    inserts[(size_t) insert]->updateTrackProperties (properties);
}
