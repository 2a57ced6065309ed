// Loads the built Quenlar Insert VST3 bundle through JUCE's VST3 hosting, as a DAW would.
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <utility>

namespace
{
// An unset variable gives a default File, so the scan finds nothing, createInsert returns null and
// the bundle assertions fail with an empty path.
juce::File insertBundle()
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("QUENLAR_INSERT_VST3_BUNDLE", {});
    return path.isEmpty() ? juce::File() : juce::File (juce::File (path).getFullPathName());
}

juce::OwnedArray<juce::PluginDescription> scanInsert()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, insertBundle().getFullPathName());
    return types;
}

// Returns null unless the scan finds exactly one type, so each test's ASSERT_NE covers both a
// missing bundle and an extra plug-in. A creation error is reported without stopping the test, and
// whatever instance came back is still returned. The sample rate is fixed at 48000.
std::unique_ptr<juce::AudioPluginInstance> createInsert (int block = 512)
{
    auto types = scanInsert();

    if (types.size() != 1)
        return nullptr;

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, block, error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return instance;
}

/** Two instances of the built Insert in this process, both prepared as a host prepares
    them; either is null when the bundle did not give one. */
std::pair<std::unique_ptr<juce::AudioPluginInstance>, std::unique_ptr<juce::AudioPluginInstance>> preparedPair()
{
    // In each step first is handled before second, which is the order the group tests rely on when
    // they expect first to be the one that plays.
    auto first = createInsert();
    auto second = createInsert();

    for (auto* instance : {first.get(), second.get()})
        if (instance != nullptr)
            instance->prepareToPlay (48000.0, 512);

    return {std::move (first), std::move (second)};
}

/** A stereo block with a different sine in each channel, starting at `offset`. */
juce::AudioBuffer<float> signalBlock (int offset, int numSamples, float amplitude)
{
    // Channel c is a sine of 0.03·(c+1) radians per sample at the absolute index offset+i, so
    // consecutive blocks continue one signal. For example, signalBlock (3 * 512, …) rebuilds
    // exactly what render feeds in its fourth block.
    juce::AudioBuffer<float> buffer (2, numSamples);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (c, i, amplitude * (float) std::sin (0.03 * (c + 1) * (offset + i)));

    return buffer;
}

/** Runs `blocks` blocks of the signal through the instance; returns the last output. */
juce::AudioBuffer<float> render (juce::AudioPluginInstance& instance, int blocks, float amplitude)
{
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer;

    // The buffer is replaced each block and processed in place, so only the last block's output
    // survives; the MIDI buffer stays empty throughout.
    for (int b = 0; b < blocks; ++b)
    {
        buffer = signalBlock (b * 512, 512, amplitude);
        instance.processBlock (buffer, midi);
    }

    return buffer;
}

// Compares exactly, over both channels and a's length, so b must be at least as long as a.
// Pass-through tests need bit-for-bit equality, not a tolerance.
bool equalSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            if (a.getSample (c, i) != b.getSample (c, i))
                return false;

    return true;
}

float largestMagnitude (const juce::AudioBuffer<float>& buffer)
{
    // Takes the largest absolute sample of either channel; exactly 0 means the whole block is
    // silent.
    return std::max (buffer.getMagnitude (0, 0, buffer.getNumSamples()), buffer.getMagnitude (1, 0, buffer.getNumSamples()));
}
} // namespace

TEST (InsertHost, ScanFindsOneStereoEffectNamedQuenlarInsert)
{
    ASSERT_TRUE (insertBundle().isDirectory()) << "no bundle at " << insertBundle().getFullPathName();
    const auto types = scanInsert();
    ASSERT_EQ (types.size(), 1);

    const auto& description = *types[0];
    EXPECT_EQ (description.name, "Quenlar Insert");
    EXPECT_EQ (description.manufacturerName, "Tolvane");
    EXPECT_EQ (description.category, "Fx|Analyzer");
    EXPECT_FALSE (description.isInstrument);
    EXPECT_EQ (description.pluginFormatName, "VST3");
}

TEST (InsertHost, HasStereoInAndOutAndNoLatency)
{
    auto instance = createInsert();
    ASSERT_NE (instance, nullptr);

    ASSERT_EQ (instance->getBusCount (true), 1);
    ASSERT_EQ (instance->getBusCount (false), 1);
    EXPECT_EQ (instance->getBus (true, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getBus (false, 0)->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_FALSE (instance->acceptsMidi());

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_FALSE (instance->checkBusesLayoutSupported (mono));
}

TEST (InsertHost, TwoInstancesFormOneGroupThatPassesOneOfThem)
{
    auto [first, second] = preparedPair();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // The first to join plays, and passes its stereo input unchanged; the second is silent.
    EXPECT_TRUE (equalSamples (render (*first, 4, 0.5f), signalBlock (3 * 512, 512, 0.5f)));
    EXPECT_EQ (largestMagnitude (render (*second, 4, 0.5f)), 0.0f);

    // When the first goes, the second takes over: the two instances are one group.
    first->releaseResources();
    // With first gone, second's render restarts its signal at offset 0. After eight blocks the
    // expected input is therefore the block at 7 * 512, at amplitude 0.25 rather than the 0.5 used
    // before.
    first.reset();
    const auto taken = render (*second, 8, 0.25f);
    EXPECT_TRUE (equalSamples (taken, signalBlock (7 * 512, 512, 0.25f)));

    second->releaseResources();
}

TEST (InsertHost, ASavedSessionMakesTheInsertThatPlayedPlayAgain)
{
    juce::MemoryBlock played;

    {
        // The state comes from an instance that is alone and never prepared. It is destroyed at
        // the end of this scope, before the pair is made, so only two instances exist while the
        // pair is tested.
        auto alone = createInsert();
        ASSERT_NE (alone, nullptr);
        alone->getStateInformation (played);
    }

    auto [first, second] = preparedPair();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    // The second gets the state of an Insert that was playing when it was saved.
    second->setStateInformation (played.getData(), (int) played.getSize());

    // After the restore the roles swap: first, which played before, is silent, and second passes
    // its input.
    EXPECT_EQ (largestMagnitude (render (*first, 4, 0.5f)), 0.0f);
    EXPECT_TRUE (equalSamples (render (*second, 4, 0.5f), signalBlock (3 * 512, 512, 0.5f)));

    // A state that is not one leaves the Insert in group A, silent behind the playing one.
    const juce::String damaged ("not a state");
    first->setStateInformation (damaged.toRawUTF8(), (int) damaged.getNumBytesAsUTF8());
    EXPECT_EQ (largestMagnitude (render (*first, 4, 0.5f)), 0.0f);
    EXPECT_TRUE (equalSamples (render (*second, 4, 0.5f), signalBlock (3 * 512, 512, 0.5f)));

    first->releaseResources();
    second->releaseResources();
}

TEST (InsertHost, OpensItsWindow)
{
    auto instance = createInsert();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);

    juce::DocumentWindow window ("Quenlar Insert host test", juce::Colours::black, 0);
    window.setUsingNativeTitleBar (false);
    window.setContentNonOwned (editor.get(), true);
    window.setVisible (true);
    // Running the message loop lets the window lay out and paint before the width is read and the
    // snapshot is taken.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    EXPECT_EQ (editor->getWidth(), 760);

    const auto snapshot = window.createComponentSnapshot (window.getLocalBounds());
    juce::FileOutputStream out (testOutputFolder().getChildFile ("host-insert-window-group-of-one.png"));

    if (out.openedOk())
    {
        // FileOutputStream opens an existing file at its end, so the stream is rewound and
        // truncated to replace an earlier snapshot instead of appending to it.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (snapshot, out);
    }

    // The window does not own the editor, so its content is cleared before the editor is
    // destroyed; otherwise the window would still point at a deleted component.
    window.clearContentComponent();
    editor.reset();
}

TEST (InsertHost, TheLv2BundleLoadsAndPassesItsStereoInput)
{
    const auto path = juce::SystemStats::getEnvironmentVariable ("QUENLAR_INSERT_LV2_BUNDLE", {});
    const juce::File lv2 (juce::File (path).getFullPathName());
    // Both an empty variable and a missing directory fail here, and the variable's text is printed
    // in the message.
    ASSERT_TRUE (path.isNotEmpty() && lv2.isDirectory()) << "no bundle at " << path;

    juce::LV2PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, lv2.getFullPathName());
    ASSERT_EQ (types.size(), 1);
    EXPECT_EQ (types[0]->name, "Quenlar Insert");
    // The identifier is compared with the expected URI macro, so a changed URI fails the test
    // here.
    EXPECT_EQ (types[0]->fileOrIdentifier, QUENLAR_EXPECTED_INSERT_LV2_URI);
    EXPECT_FALSE (types[0]->isInstrument);
    EXPECT_EQ (types[0]->numInputChannels, 2);
    EXPECT_EQ (types[0]->numOutputChannels, 2);

    juce::String error;
    auto instance = format.createInstanceFromDescription (*types[0], 48000.0, 512, error);
    ASSERT_NE (instance, nullptr) << error;
    instance->prepareToPlay (48000.0, 512);

    // Alone in its group in this module, it plays.
    EXPECT_TRUE (equalSamples (render (*instance, 4, 0.5f), signalBlock (3 * 512, 512, 0.5f)));
    instance->releaseResources();
}
