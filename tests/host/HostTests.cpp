// Loads the built VST3 bundle through JUCE's VST3 hosting and checks what a DAW sees.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <iostream>
#include <set>
#include <unistd.h>

namespace
{
juce::File bundle()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("QUENLAR_VST3_BUNDLE", {});
    return path.isEmpty() ? juce::File() : juce::File (juce::File (path).getFullPathName());
}

juce::OwnedArray<juce::PluginDescription> scanBundle()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundle().getFullPathName());
    return types;
}

std::unique_ptr<juce::AudioPluginInstance> createInstance (double rate = 48000.0, int block = 512)
{
    auto types = scanBundle();

    if (types.size() != 1)
        return nullptr;

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], rate, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

bool isSilent (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (buffer.getSample (c, i) != 0.0f)
                return false;

    return true;
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return block;
}

class HostTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (bundle().isDirectory()) << "no bundle at " << bundle().getFullPathName();
        instance = createInstance();
        ASSERT_NE (instance, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST (Host, ScanFindsOneStereoInstrumentNamedQuenlar)
{
    ASSERT_TRUE (bundle().isDirectory()) << "no bundle at " << bundle().getFullPathName();
    const auto types = scanBundle();
    ASSERT_EQ (types.size(), 1);

    const auto& description = *types[0];
    EXPECT_EQ (description.name, "Quenlar");
    EXPECT_EQ (description.manufacturerName, "Tolvane");
    EXPECT_EQ (description.version, "1.0.6");
    EXPECT_EQ (description.category, "Instrument|Synth");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, "VST3");
}

TEST_F (HostTest, HasOneStereoOutputBusAndNoInput)
{
    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 1);

    const auto* output = instance->getBus (false, 0);
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (output->isEnabled());
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_FALSE (instance->producesMidi());
}

TEST_F (HostTest, ExposesNoParameterButTheWrappersBypass)
{
    // The VST3 wrapper always publishes a host bypass switch; the plug-in itself has no
    // parameter, and MIDI controllers are not turned into parameters.
    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 1);
    EXPECT_EQ (parameters[0]->getName (100), "Bypass");
}

TEST_F (HostTest, RefusesEveryLayoutButStereoOut)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_FALSE (instance->checkBusesLayoutSupported (mono));

    juce::AudioProcessor::BusesLayout withInput;
    withInput.inputBuses.add (juce::AudioChannelSet::stereo());
    withInput.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (instance->checkBusesLayoutSupported (withInput));

    juce::AudioProcessor::BusesLayout stereo;
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (instance->checkBusesLayoutSupported (stereo));
}

TEST_F (HostTest, PublishesNoProgramListForItsSingleProgram)
{
    // JUCE's VST3 wrapper publishes a program list only for more than one program, so the
    // single "Default" program (checked on the processor itself) shows as no list at all.
    EXPECT_EQ (instance->getNumPrograms(), 0);
    EXPECT_EQ (instance->getCurrentProgram(), 0);
}

TEST_F (HostTest, SavesAnEmptySessionAlikeAndIgnoresAStateThatIsNotOne)
{
    const auto before = stateOf (*instance);

    // An empty session is saved the same by every instance: a second one saves exactly the
    // same bytes, wrapper and all.
    auto other = createInstance();
    ASSERT_NE (other, nullptr);
    EXPECT_EQ (stateOf (*other), before);

    juce::MemoryBlock garbage (4096);
    juce::Random (7).fillBitsRandomly (garbage.getData(), garbage.getSize());

    instance->setStateInformation (garbage.getData(), (int) garbage.getSize());
    instance->setStateInformation (before.getData(), (int) before.getSize());
    EXPECT_EQ (stateOf (*instance), before);
}

TEST_F (HostTest, RendersSilenceAndIgnoresMidi)
{
    instance->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 256);

    for (int block = 0; block < 8; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.25f);

        instance->processBlock (buffer, midi);
        EXPECT_TRUE (isSilent (buffer)) << "block " << block;
    }

    instance->releaseResources();
}

TEST_F (HostTest, OpensAndClosesItsEditorInAWindow)
{
    ASSERT_TRUE (instance->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    juce::DocumentWindow window ("Quenlar host test", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (false);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);

    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    EXPECT_EQ (editor->getWidth(), 739);
    EXPECT_GE (editor->getHeight(), 240);

    const auto snapshot = window.createComponentSnapshot (window.getLocalBounds());
    juce::PNGImageFormat png;
    juce::FileOutputStream out (testOutputFolder().getChildFile ("host-editor.png"));

    if (out.openedOk())
    {
        out.setPosition (0);
        out.truncate();
        png.writeImageToStream (snapshot, out);
    }

    window.clearContentComponent();
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

namespace
{
/** The threads of this process now. */
int countThreads()
{
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

/** The process's resident memory in bytes. */
int64_t residentBytes()
{
    const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/self/statm").loadFileAsString(), " ", {});
    return fields.size() > 1 ? fields[1].getLargeIntValue() * (int64_t) getpagesize() : 0;
}

/** The ids of the threads the plug-in names as its update check, whenever they are seen. */
struct UpdateThreadWatch
{
    std::set<juce::String> seen;

    void look()
    {
        for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
            if (task.getChildFile ("comm").loadFileAsString().trim().startsWith ("QNL Update"))
                seen.insert (task.getFileName());
    }
};

/** Opens an instance's editor in a window, lets the message loop run its first ticks, closes it. */
bool openAndCloseEditor (juce::AudioPluginInstance& instance, UpdateThreadWatch& watch)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());

    if (editor == nullptr)
        return false;

    {
        juce::DocumentWindow window ("Quenlar host test", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (false);
        window.setContentNonOwned (editor.get(), true);
        window.setVisible (true);

        for (int i = 0; i < 5; ++i)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
            watch.look();
        }

        window.clearContentComponent();
    }

    editor.reset();
    return true;
}
} // namespace

TEST (Host, TwentyInstancesShareTheirThreadsAndOneUpdateCheck)
{
    ASSERT_TRUE (bundle().isDirectory()) << "no bundle at " << bundle().getFullPathName();
    constexpr int instances = 20;
    UpdateThreadWatch watch;

    // The module is loaded once before counting, so that what it starts for itself on loading
    // (its message thread among them) is not charged to the instances.
    ASSERT_NE (createInstance(), nullptr);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    const auto threadsBefore = countThreads();

    int oneInstanceThreads = 0;
    {
        auto one = createInstance();
        ASSERT_NE (one, nullptr);
        ASSERT_TRUE (openAndCloseEditor (*one, watch));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
        oneInstanceThreads = countThreads() - threadsBefore;
    }

    // The one instance's check is kept in the preferences for a day; the twenty start afresh.
    for (const auto& preferences : juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                       .findChildFiles (juce::File::findFiles, true, "Preferences.xml"))
        [[maybe_unused]] const auto deleted = preferences.deleteFile();

    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    const auto memoryBefore = residentBytes();
    const auto threadsAtStart = countThreads();
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> all;

    for (int i = 0; i < instances; ++i)
    {
        all.push_back (createInstance());
        ASSERT_NE (all.back(), nullptr) << "instance " << i;
    }

    const auto memoryPerInstance = (double) (residentBytes() - memoryBefore) / instances;

    for (int i = 0; i < instances; ++i)
        EXPECT_TRUE (openAndCloseEditor (*all[(size_t) i], watch)) << "instance " << i;

    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    const auto instancesThreads = countThreads() - threadsAtStart;

    std::cout << "instances_threads " << instancesThreads << " (one instance: " << oneInstanceThreads << ")\n"
              << "memory_per_empty_instance_bytes " << juce::roundToInt (memoryPerInstance) << "\n"
              << "update_check_threads_seen " << watch.seen.size() << std::endl;
    testing::Test::RecordProperty ("instances_threads", instancesThreads);

    EXPECT_LE (instancesThreads, std::max (0, oneInstanceThreads) + 1) << "twenty instances add no more threads than one";
    EXPECT_LE (watch.seen.size(), 1u) << "the instances share one update check";

    // The check ran for them (its time is in the preferences); that it made one request for
    // all is shown against a local server in the update tests.
    const auto preferences = juce::File::getSpecialLocation (juce::File::userHomeDirectory)
                                 .findChildFiles (juce::File::findFiles, true, "Preferences.xml");
    ASSERT_EQ (preferences.size(), 1);
    EXPECT_TRUE (preferences[0].loadFileAsString().contains ("updateChecked=")) << "the instances checked for updates";

    all.clear();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
