/*
 * Drops audio files onto an EditorWindow's lanes and checks what each lane shows while the
 * processor loads them in the background. It covers a long file's name, phase and progress bar; a
 * refused file's reason; a window whose timers keep firing during ten loads; and a load called off
 * by the remove mark. Each test writes noise or text into a TemporaryFolder and drops it with
 * filesDropped. It then calls window.tick() to copy the processor's load state into the lanes
 * before it checks lane fields or snapshot pixels. Every test waits with waitForLoads before it
 * returns.
 */
#include "EditorWindow.h"

#include "look/Palette.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/LoadWaiting.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// The file holds stereo noise at 44.1 kHz and 16 bits, with the frame count truncated from seconds
// times 44100, so 120 s gives 5,292,000 frames. A failed write is reported with the name, but the
// file is still returned. The third test passes i + 1 as the seed for each of its ten files.
juce::File writeNoiseFile (const TemporaryFolder& folder, const juce::String& name, double seconds, int64_t seed = 1)
{
    const auto file = folder.file (name);
    EXPECT_TRUE (writeWavFile (file, makeNoise (2, (int) (seconds * 44100.0), 0.3f, seed), 44100.0, 16)) << name;
    return file;
}

/** The track area of a lane, in window coordinates. */
juce::Rectangle<int> trackAreaOf (EditorWindow& window, int row)
{
    auto& lane = window.lane (row);
    // The lane's bounds are in its parent's coordinates. Trimming trackAreaX from the left keeps
    // only the part where the name, progress and waveform are drawn.
    return lane.getBounds().withTrimmedLeft (lane.trackAreaX);
}

/** Counts the message thread's timer ticks and the ticks at which a lane showed a load. */
class TickCounter final : public juce::Timer
{
public:
    // The timer starts on construction and fires on the message thread, so ticks only advance
    // while that thread dispatches messages. The ten-file test relies on this happening during
    // waitForLoads.
    explicit TickCounter (EditorWindow& windowToWatch) : window (windowToWatch) { startTimer (5); }

    void timerCallback() override
    {
        ++ticks;

        // A tick counts once however many lanes are loading, because of the break.
        for (size_t row = 0; row < window.editor().lanes.size(); ++row)
            if (window.lane ((int) row).loading)
            {
                ++ticksShowingLoads;
                break;
            }
    }

    EditorWindow& window;
    int ticks = 0;
    int ticksShowingLoads = 0;
};
} // namespace

// The 120-second file makes the load long enough to be caught part-way.
TEST (LaneLoading, ALongFileShowsItsNameAndProgressWhileItLoads)
{
    EditorWindow window;
    window.editor().setTrackCount (3);
    const TemporaryFolder folder;
    const auto file = writeNoiseFile (folder, "Long Take.wav", 120.0);

    window.lane (1).filesDropped ({ file.getFullPathName() }, 10, 10);

    // Nothing hands the track back while no message is dispatched, so the load is still shown
    // as running however fast it is.
    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;

    // This polls the processor rather than the lane, because lane fields change only on tick().
    // The 60-second limit stops a stalled load from hanging the test.
    while (window.processor().getLoadState (1).progress < 0.2f && juce::Time::getMillisecondCounter() < giveUp)
        juce::Thread::sleep (1);

    // This copies the load state into the lanes, with progress already at 0.2 or more.
    window.tick();
    auto& lane = window.lane (1);
    EXPECT_TRUE (lane.loading);
    EXPECT_FALSE (lane.hasTrack);
    EXPECT_EQ (lane.loadingName, "Long Take.wav");
    EXPECT_GE (lane.loadProgress, 0.2f);
    // Which phase is shown depends on how far the load has got by the tick, so any of the three is
    // accepted.
    EXPECT_TRUE (lane.loadingPhase == "Decoding" || lane.loadingPhase == "Converting" || lane.loadingPhase == "Measuring");

    const auto image = window.snapshot ("lane-loading-progress");
    const auto area = trackAreaOf (window, 1);
    // The strip is the lower third of the track area, inset 2 pixels at each side. For a
    // 29-pixel-high area it starts 9 rows above the bottom.
    const auto bottomStrip = area.withTop (area.getBottom() - area.getHeight() / 3).reduced (2, 0);

    // The bar in the lane's lower third, where an idle lane has only its background: an
    // outlined groove as long as the text area, filled with the selection colour as far as
    // the load has come.
    const auto groove = countPixels (image, bottomStrip, lightPalette[Palette::outline], 8);
    const auto done = countPixels (image, bottomStrip, lightPalette[Palette::accent], 8);
    // More outline pixels than the area is wide means the groove is more than a single row of
    // outline ink.
    EXPECT_GT (groove, area.getWidth());
    EXPECT_GT (done, 20);
    EXPECT_LT (done, groove * 3);

    // Only after the load ends does a tick turn the lane's loading state into a track with the
    // file's name.
    ASSERT_TRUE (waitForLoads (window.processor()));
    window.tick();
    EXPECT_FALSE (lane.loading);
    EXPECT_TRUE (lane.hasTrack);
    EXPECT_EQ (lane.trackName, "Long Take.wav");
}

TEST (LaneLoading, ARefusedFileShowsItsReasonAndTheRowKeepsItsTrack)
{
    EditorWindow window;
    // Slot 0 holds a one-second sine before the drop, so there is a track to keep.
    fillSlot (window.processor(), 0, makeSine (2, 48000, 48000.0, 440.0, 0.5f), "kept.wav");
    const TemporaryFolder folder;
    const auto words = folder.file ("notes.wav");
    // The .wav extension passes the lane's extension check, so the text reaches the decoder and is
    // refused there.
    ASSERT_TRUE (words.replaceWithText ("these are words, not samples"));

    window.lane (0).filesDropped ({ words.getFullPathName() }, 10, 10);
    ASSERT_TRUE (waitForLoads (window.processor()));
    window.tick();

    auto& lane = window.lane (0);
    EXPECT_EQ (lane.refusal, "Not an audio file");
    EXPECT_EQ (lane.loadingName, "notes.wav");
    EXPECT_TRUE (lane.hasTrack);
    // The refusal leaves the slot's earlier track in place.
    EXPECT_EQ (ProcessorTestAccess::slot (window.processor(), 0).name, "kept.wav");

    const auto image = window.snapshot ("lane-load-refused");
    const auto area = trackAreaOf (window, 0);
    // Text-coloured ink in the track area shows that the reason is drawn.
    EXPECT_GT (countPixels (image, area, lightPalette[Palette::text], 8), 30);

    // A new load replaces the old reason with its own progress.
    window.processor().requestLoad (0, words);
    // The tick comes straight after requestLoad, before the same text file is refused again, so
    // the lane shows the new load and an empty refusal.
    window.tick();
    EXPECT_TRUE (lane.refusal.isEmpty());
    EXPECT_TRUE (lane.loading);
    ASSERT_TRUE (waitForLoads (window.processor()));
}

TEST (LaneLoading, TheWindowKeepsTickingWhileTenFilesLoad)
{
    EditorWindow window;
    window.editor().setTrackCount (10);
    const TemporaryFolder folder;
    juce::StringArray paths;

    for (int i = 0; i < 10; ++i)
        paths.add (writeNoiseFile (folder, "file" + juce::String (i) + ".wav", 20.0, i + 1).getFullPathName());

    // The editor's own 33 ms timer updates the lanes, so loads can be seen without calling tick().
    window.editor().startTimer (33);
    TickCounter counter (window);
    window.lane (0).filesDropped (paths, 0, 0);

    // The drop hands the files over and returns at once.
    EXPECT_TRUE (window.processor().areTracksLoading());
    // No track has loaded when the drop returns.
    EXPECT_EQ (window.processor().getNumLoadedTracks(), 0);

    ASSERT_TRUE (waitForLoads (window.processor()));
    counter.stopTimer();
    window.editor().stopTimer();

    // More than three 5 ms ticks during the wait show the message thread kept running, and
    // ticksShowingLoads shows the editor's timer put a loading lane on screen.
    EXPECT_GT (counter.ticks, 3);
    EXPECT_GT (counter.ticksShowingLoads, 0);
    EXPECT_EQ (window.processor().getNumLoadedTracks(), 10);
}

TEST (LaneLoading, TheRemoveMarkOfALoadingRowCallsTheLoadOff)
{
    EditorWindow window;
    auto& processor = window.processor();
    const TemporaryFolder folder;
    const auto file = writeNoiseFile (folder, "unwanted.wav", 60.0);

    window.lane (1).filesDropped ({ file.getFullPathName() }, 10, 10);
    window.tick();
    ASSERT_TRUE (window.lane (1).loading);

    const auto& lane = window.lane (1);
    // The point is 10 pixels from the lane's right edge at half height, which is where the remove
    // mark lies. Adding getPosition turns it into window coordinates.
    window.click (lane.getPosition() + juce::Point<int> (lane.getWidth() - 10, lane.getHeight() / 2));
    // The load is called off at the click itself, before any waiting.
    EXPECT_FALSE (processor.isTrackLoading (1));

    // The wait lets the running load finish, after which the slot stays empty and no load is
    // counted as running.
    ASSERT_TRUE (waitForLoads (processor));
    window.tick();
    EXPECT_FALSE (ProcessorTestAccess::slot (processor, 1).loaded);
    EXPECT_FALSE (window.lane (1).loading);
    EXPECT_EQ (processor.getNumRunningLoads(), 0);
}
