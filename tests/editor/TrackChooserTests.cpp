// The file chooser of a track row: it lists every format the loader reads.
#include "EditorWindow.h"
#include "FakeDesktop.h"

#include "decoding/TrackFormats.h"
#include "support/AudioFixtures.h"
#include "support/LoadWaiting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// Writes one second of stereo 16-bit sine as Ogg Vorbis at 48 kHz and reports whether every step
// succeeded.
bool writeOggFile (const juce::File& file)
{
    // juce::FileOutputStream appends to an existing file, so an old file is deleted first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (! stream->openedOk())
        return false;

    juce::OggVorbisAudioFormat ogg;
    std::unique_ptr<juce::AudioFormatWriter> writer (ogg.createWriterFor (stream.get(), 48000.0, 2, 16, {}, 5));

    if (writer == nullptr)
        return false;

    // Once a writer exists it owns the stream, so the unique_ptr gives it up. If creation fails,
    // the stream stays owned here and is freed.
    stream.release();
    const auto audio = makeSine (2, 48000, 48000.0, 440.0, 0.25f);
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}
} // namespace

TEST (TrackChooser, ListsEveryFormatTheLoaderReadsAndAnOggFileLoads)
{
    auto& desktop = FakeDesktop::get();
    EditorWindow window;
    const TemporaryFolder folder;
    const auto take = folder.file ("take.ogg");
    ASSERT_TRUE (writeOggFile (take));

    // Only chooser calls made after this point belong to this test, since the fake desktop is
    // shared.
    const auto callsBefore = desktop.chooserCalls().size();
    desktop.answerNextChooserWith (take);
    window.lane (0).openFileChooser();
    ASSERT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return desktop.chooserCalls().size() > callsBefore; }));

    const auto call = desktop.chooserCalls()[callsBefore];
    // Takes the text between "--file-filter=" and the next " --", which is a list of patterns
    // separated by spaces such as "*.wav".
    const auto filter = call.fromFirstOccurrenceOf ("--file-filter=", false, false).upToFirstOccurrenceOf (" --", false, false);
    juce::StringArray offered;
    offered.addTokens (filter, " ", {});

    juce::AudioFormatManager loader;
    TrackFormats::registerAll (loader);

    // Every extension that TrackFormats registers must appear as a "*" pattern in the chooser's
    // filter.
    for (int i = 0; i < loader.getNumKnownFormats(); ++i)
        for (const auto& extension : loader.getKnownFormat (i)->getFileExtensions())
            EXPECT_TRUE (offered.contains ("*" + extension)) << extension << " in " << call;

    // A fixed list as well, so a format dropped from the loader also fails here.
    for (const auto* expected : {"*.wav", "*.aif", "*.aiff", "*.flac", "*.ogg", "*.mp3"})
        EXPECT_TRUE (offered.contains (expected)) << expected << " in " << call;

    // Waits until the answered file has started or finished loading before waiting for the loads
    // to end.
    ASSERT_TRUE (FakeDesktop::pumpUntil ([&]
                                         { return window.processor().isTrackLoading (0) || window.processor().isSlotLoaded (0); }));
    ASSERT_TRUE (waitForLoads (window.processor()));
    window.tick();
    EXPECT_TRUE (window.processor().isSlotLoaded (0));
    EXPECT_EQ (window.lane (0).trackName, "take.ogg");
    window.snapshot ("track-chooser-ogg-loaded");
}
