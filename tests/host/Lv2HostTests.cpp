// Loads the built LV2 bundle through JUCE's LV2 hosting and checks what an LV2 host sees.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
// An unset variable gives a default File, which is not a directory, so tests fail at their bundle
// assertion.
juce::File lv2Bundle()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("QUENLAR_LV2_BUNDLE", {});
    return path.isEmpty() ? juce::File() : juce::File (juce::File (path).getFullPathName());
}

// The format is passed in so the fixture can create its instance with the same object that scanned
// the description.
juce::OwnedArray<juce::PluginDescription> scanLv2Bundle (juce::LV2PluginFormat& format)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, lv2Bundle().getFullPathName());
    return types;
}

// Compares exactly with zero on every channel and sample, so any residue of the input counts as
// sound.
bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (c, i) != 0.0f)
                return false;

    return true;
}

class Lv2HostTest : public testing::Test
{
protected:
    // A fatal assertion here ends SetUp, and Google Test then skips the test body, so tests can
    // use instance without checking it.
    void SetUp() override
    {
        ASSERT_TRUE (lv2Bundle().isDirectory()) << "no bundle at " << lv2Bundle().getFullPathName();
        auto types = scanLv2Bundle (format);
        ASSERT_EQ (types.size(), 1);

        juce::String error;
        instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    // Declared before instance, so the instance is destroyed first, while the format that made it
    // still exists.
    juce::LV2PluginFormat format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST (Lv2Host, ScanFindsOneStereoInstrumentUnderItsStableUri)
{
    ASSERT_TRUE (lv2Bundle().isDirectory()) << "no bundle at " << lv2Bundle().getFullPathName();
    juce::LV2PluginFormat format;
    const auto types = scanLv2Bundle (format);
    ASSERT_EQ (types.size(), 1);

    const auto& description = *types[0];
    EXPECT_EQ (description.name, "Quenlar");
    EXPECT_EQ (description.manufacturerName, "Tolvane");
    EXPECT_EQ (description.fileOrIdentifier, QUENLAR_EXPECTED_LV2_URI);
    EXPECT_EQ (description.pluginFormatName, "LV2");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);
}

TEST (Lv2Host, BundleDescribesThePluginsVersion)
{
    // JUCE's LV2 hosting does not read a version, so the bundle's own description is read,
    // as other hosts do.
    const auto files = lv2Bundle().findChildFiles (juce::File::findFiles, false, "*.ttl");
    ASSERT_FALSE (files.isEmpty());

    juce::String description;

    // All Turtle files are joined so the checks pass whichever file of the bundle holds each line.
    for (const auto& file : files)
        description << file.loadFileAsString();

    // The version macro must be a string literal, because it is pasted into the revision literal
    // below. It is also split into three parts; for example, 1.0.6 gives minor 0 and micro 6.
    const auto parts = juce::StringArray::fromTokens (QUENLAR_EXPECTED_VERSION, ".", {});
    ASSERT_EQ (parts.size(), 3);
    EXPECT_TRUE (description.contains ("doap:revision \"" QUENLAR_EXPECTED_VERSION "\""));
    EXPECT_TRUE (description.contains ("lv2:minorVersion " + parts[1] + " ;"));
    EXPECT_TRUE (description.contains ("lv2:microVersion " + parts[2] + " ;"));
}

TEST_F (Lv2HostTest, IsNamedQuenlarWithOneStereoOutputAndNoInput)
{
    EXPECT_EQ (instance->getName(), "Quenlar");
    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance->getTotalNumOutputChannels(), 2);
    EXPECT_TRUE (instance->acceptsMidi());
}

TEST_F (Lv2HostTest, RendersSilenceWithNoTracks)
{
    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);

    for (int block = 0; block < 8; ++block)
    {
        // Refilling with 0.25 before each block means a silent result shows the plug-in wrote
        // zeros rather than leaving its input in place. The same note-on stays in midi for all
        // eight blocks.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.25f);

        instance->processBlock (buffer, midi);
        EXPECT_TRUE (isSilent (buffer)) << "block " << block;
    }

    instance->releaseResources();
}
