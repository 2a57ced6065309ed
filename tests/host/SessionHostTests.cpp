// A session saved by the plug-in in one host and restored in another, and Quenlar following
// the host's transport, through JUCE's VST3 and LV2 hosting.
#include "PluginState.h"
#include "sessionstate/SessionStateFormat.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr double rate = 48000.0;
constexpr int blockLength = 512;

juce::File bundle (const char* variable)
{
    const auto path = juce::SystemStats::getEnvironmentVariable (variable, {});
    return path.isEmpty() ? juce::File() : juce::File (juce::File (path).getFullPathName());
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (juce::AudioPluginFormat& format, const juce::File& location)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, location.getFullPathName());

    if (types.size() != 1)
        return nullptr;

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], rate, blockLength, error);

    if (instance != nullptr)
        instance->prepareToPlay (rate, blockLength);

    return instance;
}

/** A host's play head that the test moves between blocks. */
struct HostClock : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    void place (int64_t samples, bool isPlaying)
    {
        info.setTimeInSamples (samples);
        info.setTimeInSeconds ((double) samples / rate);
        info.setIsPlaying (isPlaying);
        info.setBpm (120.0);
    }

    PositionInfo info;
};

/** Three tracks as 32-bit float WAV files, so that their samples are known exactly: noise at
    different levels, so that a match gives each a gain of its own. */
struct Tracks
{
    TemporaryFolder folder;
    std::vector<juce::AudioBuffer<float>> audio;
    juce::Array<juce::File> files;

    Tracks()
    {
        const float levels[] = {0.5f, 0.1f, 0.25f};

        for (int t = 0; t < 3; ++t)
        {
            juce::AudioBuffer<float> noise (2, 48000);
            juce::Random random (t + 1);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < noise.getNumSamples(); ++i)
                    noise.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * levels[t]);

            const auto file = folder.file ("track " + juce::String (t + 1) + ".wav");
            juce::WavAudioFormat wav;
            auto stream = file.createOutputStream();
            std::unique_ptr<juce::AudioFormatWriter> writer (
                wav.createWriterFor (stream.get(), rate, 2, 32, {}, 0));
            EXPECT_NE (writer, nullptr);

            if (writer != nullptr)
            {
                stream.release();
                EXPECT_TRUE (writer->writeFromAudioSampleBuffer (noise, 0, noise.getNumSamples()));
            }

            audio.push_back (noise);
            files.add (file);
        }
    }

    SessionState::Track track (int index, int slot, int64_t offset) const
    {
        const auto& file = files[index];
        return {slot, file.getFullPathName(), file.getSize(), file.getLastModificationTime().toMilliseconds(), offset};
    }
};

juce::AudioBuffer<float> renderAt (juce::AudioPluginInstance& instance, HostClock& clock, int64_t hostPosition, bool playing = true)
{
    clock.place (hostPosition, playing);
    juce::AudioBuffer<float> block (2, blockLength);
    block.clear();
    juce::MidiBuffer midi;
    instance.processBlock (block, midi);
    return block;
}

bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < 2; ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

/** Lets the plug-in load and match in the background until what it plays at a host position
    stays the same, audible, for a second and a half; false after a minute. */
bool waitUntilSettled (juce::AudioPluginInstance& instance, HostClock& clock, int64_t hostPosition)
{
    juce::AudioBuffer<float> last;
    int steady = 0;

    for (int poll = 0; poll < 600; ++poll)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        const auto heard = renderAt (instance, clock, hostPosition);
        const auto audible = heard.getMagnitude (0, blockLength) > 0.0f;
        steady = audible && last.getNumSamples() == blockLength && sameSamples (heard, last) ? steady + 1 : 0;
        last = heard;

        if (steady >= 15)
            return true;
    }

    return false;
}

/** Three tracks at offsets, a loop, blind rows with the second track selected, the match at
    a lowered gain, following the host from a start of its own. */
SessionState savedSession (const Tracks& tracks)
{
    SessionState state;
    state.sampleRate = rate;
    state.tracks = {tracks.track (0, 0, 1500), tracks.track (1, 3, -2000), tracks.track (2, 5, 0)};
    state.rowCount = 6;
    state.selectedSlot = 3;
    state.loopStart = 4800;
    state.loopEnd = 30000;
    state.matchApplied = true;
    state.outputGain = 0.4f;
    state.blindMode = true;
    state.rowOrder = {5, 3, 0, 1, 2, 4, 6, 7, 8, 9};
    state.followHostTransport = true;
    state.hostStartPosition = 96000;
    return state;
}

struct Formats
{
    juce::VST3PluginFormat vst3;
    juce::LV2PluginFormat lv2;
    juce::File vst3Bundle = bundle ("QUENLAR_VST3_BUNDLE");
    juce::File lv2Bundle = bundle ("QUENLAR_LV2_BUNDLE");
};
} // namespace

TEST (HostSession, ASessionSavedInTheVst3PlaysTheSameInANewVst3AndInTheLv2)
{
    Formats formats;
    Tracks tracks;
    const auto session = savedSession (tracks);

    auto first = createInstance (formats.vst3, formats.vst3Bundle);
    ASSERT_NE (first, nullptr);
    HostClock firstClock;
    first->setPlayHead (&firstClock);
    ASSERT_TRUE (PluginState::write (*first, SessionStateFormat::encode (session)));
    ASSERT_TRUE (waitUntilSettled (*first, firstClock, 96000 + 8000));

    // What the first saves is the session it was given, whatever its files were measured at.
    const auto saved = PluginState::read (*first);
    const auto reread = SessionStateFormat::decode (saved.getData(), saved.getSize());
    ASSERT_TRUE (reread.has_value());
    EXPECT_TRUE (*reread == session);

    for (auto* format : {(juce::AudioPluginFormat*) &formats.vst3, (juce::AudioPluginFormat*) &formats.lv2})
    {
        auto second = createInstance (*format, format == &formats.vst3 ? formats.vst3Bundle : formats.lv2Bundle);
        ASSERT_NE (second, nullptr);
        HostClock secondClock;
        second->setPlayHead (&secondClock);
        ASSERT_TRUE (PluginState::write (*second, saved));
        ASSERT_TRUE (waitUntilSettled (*second, secondClock, 96000 + 8000)) << format->getName();
        EXPECT_EQ (PluginState::read (*second), saved) << format->getName();

        // Sample for sample, at the same gains: through the first track's start, its middle and
        // the selected track's end.
        for (const int64_t at : {int64_t{96000 + 1000}, int64_t{96000 + 20000}, int64_t{96000 + 45800}})
        {
            const auto expected = renderAt (*first, firstClock, at);
            const auto heard = renderAt (*second, secondClock, at);
            EXPECT_TRUE (sameSamples (heard, expected)) << format->getName() << " at " << at;
        }

        // Matched: the selected track plays at a gain of its own, not as its file is.
        const auto heard = renderAt (*second, secondClock, 96000 + 8000);
        const auto source = tracks.audio[1].getSample (0, 8000 + 2000);
        EXPECT_NE (heard.getSample (0, 0), source);
        EXPECT_NE (heard.getSample (0, 0), 0.0f);

        second->setPlayHead (nullptr);
    }

    first->setPlayHead (nullptr);
}

TEST (HostSession, TheVst3FollowsTheHostsTransportSampleForSample)
{
    Formats formats;
    Tracks tracks;
    SessionState session;
    session.tracks = {tracks.track (0, 0, 0)};
    session.followHostTransport = true;
    session.hostStartPosition = 10000;

    auto instance = createInstance (formats.vst3, formats.vst3Bundle);
    ASSERT_NE (instance, nullptr);
    HostClock clock;
    instance->setPlayHead (&clock);
    ASSERT_TRUE (PluginState::write (*instance, SessionStateFormat::encode (session)));
    ASSERT_TRUE (waitUntilSettled (*instance, clock, 10000 + 4000));

    const auto& source = tracks.audio[0];
    const auto playsFrom = [&] (const juce::AudioBuffer<float>& block, int64_t frame)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockLength; ++i)
            {
                const auto f = frame + i;
                const auto expected = f >= 0 && f < source.getNumSamples() ? source.getSample (c, (int) f) : 0.0f;

                if (! juce::exactlyEqual (block.getSample (c, i), expected))
                    return false;
            }

        return true;
    };

    // Playing on, a jump ahead, a loop back, a start before Quenlar's start, then the host stops.
    for (const int64_t host : {int64_t{10000}, int64_t{10512}, int64_t{11024}, int64_t{40000}, int64_t{40512},
                               int64_t{12000}, int64_t{9800}, int64_t{10000 + 47800}})
        EXPECT_TRUE (playsFrom (renderAt (*instance, clock, host), host - 10000)) << "host at " << host;

    const auto stopped = renderAt (*instance, clock, 20000, false);
    EXPECT_EQ (stopped.getMagnitude (0, blockLength), 0.0f);
    EXPECT_EQ (renderAt (*instance, clock, 20000, false).getMagnitude (0, blockLength), 0.0f);

    instance->setPlayHead (nullptr);
}
