/*
 * Round-trip tests of session state. makeSession builds a processor with three loaded tracks,
 * offsets, a loop, a cue, blind rows, a selection and an applied match, and getStateInformation
 * saves it. setStateInformation on a fresh processor restores the session in the background, and
 * waitForRestore waits that out. The restored session is compared slot by slot, by rendering each
 * blind row, and by saving it again. Other cases cover another host rate, moved, deleted and
 * rewritten files with relinking, paths that are not audio files, malformed blocks, and a restore
 * called from another thread.
 */
#include "sessionstate/SessionStateFormat.h"
#include "support/AudioFixtures.h"
#include "support/ComponentTesting.h"
#include "support/LoadWaiting.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// The job index these tests hand to startAnalysis to run the loudness match.
constexpr int loudnessMatchJob = 0;

/** Three tracks of different lengths and levels, so that the match gives each its own gain. */
struct Fixture
{
    TemporaryHome home;
    TemporaryFolder folder;
    juce::Array<juce::File> files;

    Fixture()
    {
        // Lengths of 1 s, 1.25 s and 0.75 s at 48000 Hz, each with its own level and seed.
        const float levels[] = {0.5f, 0.125f, 0.3f};
        const int lengths[] = {48000, 60000, 36000};

        for (int i = 0; i < 3; ++i)
        {
            auto file = folder.file ("take " + juce::String (i + 1) + ".wav");
            EXPECT_TRUE (writeWavFile (file, makeNoise (2, lengths[i], levels[i], i + 1), 48000.0));
            files.add (file);
        }
    }
};

// Pumps in 5 ms steps for up to 6000 rounds. Restoring counts as done only once the restoring flag
// has cleared and no track is loading.
bool waitForRestore (QuenlarAudioProcessor& processor)
{
    for (int i = 0; i < 6000; ++i)
    {
        if (! processor.isRestoringSession() && ! processor.areTracksLoading())
            return true;

        pumpMessages (5);
    }

    return false;
}

// The same wait as in the loader tests, capped at 3000 rounds of 5 ms.
AnalysisStatus waitForAnalysis (QuenlarAudioProcessor& processor)
{
    for (int i = 0; i < 3000 && (processor.analysisStatus() == AnalysisStatus::running || processor.analysisStatus() == AnalysisStatus::waitingForLoads); ++i)
        pumpMessages (5);

    return processor.analysisStatus();
}

juce::MemoryBlock saved (QuenlarAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (QuenlarAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

SessionState decoded (const juce::MemoryBlock& block)
{
    // A block that fails to decode is flagged here and yields an empty state, for which trackIn
    // then returns nullptr.
    auto state = SessionStateFormat::decode (block.getData(), block.getSize());
    EXPECT_TRUE (state.has_value());
    return state.value_or (SessionState{});
}

// Returns the first entry saved for the slot, or nullptr if none was saved.
const SessionState::Track* trackIn (const SessionState& state, int slot)
{
    for (const auto& track : state.tracks)
        if (track.slot == slot)
            return &track;

    return nullptr;
}

/** A session with three tracks at offsets, a loop, a cue, blind rows, a selection and the
    match applied at a lowered output gain. */
std::unique_ptr<QuenlarAudioProcessor> makeSession (const Fixture& fixture)
{
    auto processor = makePreparedProcessor (48000.0);

    for (int i = 0; i < fixture.files.size(); ++i)
        processor->requestLoad (i * 2, fixture.files[i]);

    EXPECT_TRUE (waitForLoads (*processor));
    // Offsets are in frames at 48000 Hz, one of them negative.
    processor->setTrackOffset (0, 1200);
    processor->setTrackOffset (2, -700);
    processor->setTrackOffset (4, 9000);
    EXPECT_TRUE (processor->setLoopRegion (4800, 40000));
    processor->setCuePosition (12000);
    // Five visible rows; the order below covers all ten slots.
    processor->getBlindState().rememberRowCount (5);
    EXPECT_TRUE (processor->getBlindState().setRowOrder ({4, 1, 0, 3, 2, 5, 6, 7, 8, 9}));
    processor->setBlindMode (true);
    processor->selectWithoutCrossfade (2);

    processor->startAnalysis (loudnessMatchJob);
    EXPECT_EQ (waitForAnalysis (*processor), AnalysisStatus::finished);
    // An output level 3 dB below the matched loudness, which keeps outputGain under its ceiling.
    processor->setOutputLevel (processor->matchedLoudness() - 3.0);
    return processor;
}

/** What one row plays from the cue: a few blocks, its track selected alone. */
juce::AudioBuffer<float> playRow (QuenlarAudioProcessor& processor, int row)
{
    // The row is turned into a slot through the blind state, so the comparison follows the
    // shuffled order.
    const auto slot = processor.getBlindState().slotForRow (row);
    processor.selectWithoutCrossfade (slot);
    processor.startPlayback();

    // Four 512-frame blocks are copied end to end into 2048 frames.
    juce::AudioBuffer<float> played (2, 4 * 512);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;

    for (int b = 0; b < 4; ++b)
    {
        processor.processBlock (block, midi);

        for (int c = 0; c < 2; ++c)
            played.copyFrom (c, b * 512, block, c, 0, 512);
    }

    // Stopped, so that each call starts playback anew.
    processor.stopPlayback();
    return played;
}

// Compares bytes, so the samples must match bit for bit.
bool sameSamples (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int c = 0; c < a.getNumChannels(); ++c)
        if (std::memcmp (a.getReadPointer (c), b.getReadPointer (c), sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}
} // namespace

TEST (SessionRecall, ARestoredSessionPlaysTheSameRowsAtTheSameGains)
{
    Fixture fixture;
    auto original = makeSession (fixture);
    const auto block = saved (*original);

    auto restored = makePreparedProcessor (48000.0);
    restore (*restored, block);
    // The restore runs in the background: right after the call it is still in progress.
    EXPECT_TRUE (restored->isRestoringSession());
    ASSERT_TRUE (waitForRestore (*restored));

    for (int slot = 0; slot < numSlots; ++slot)
    {
        const auto before = original->getTrackSummary (slot);
        const auto after = restored->getTrackSummary (slot);
        EXPECT_EQ (after.loaded, before.loaded) << slot;
        EXPECT_EQ (after.file, before.file) << slot;
        EXPECT_EQ (restored->getTrackOffset (slot), original->getTrackOffset (slot)) << slot;
        EXPECT_EQ (restored->trackGain (slot), original->trackGain (slot)) << slot;
    }

    EXPECT_TRUE (restored->matchApplied());
    EXPECT_EQ (restored->outputGain(), original->outputGain());
    EXPECT_LT (restored->outputGain(), restored->outputGainCeiling());
    EXPECT_EQ (restored->getLoopRegion().start, 4800);
    EXPECT_EQ (restored->getLoopRegion().end, 40000);
    EXPECT_EQ (restored->getBlindState().getRowOrder(), original->getBlindState().getRowOrder());
    EXPECT_EQ (restored->getBlindState().getRowCount(), 5);
    EXPECT_TRUE (restored->blindMode());
    EXPECT_EQ (restored->targetSlot(), 2);
    EXPECT_EQ (restored->cuePosition(), 12000);

    for (int row = 0; row < 5; ++row)
    {
        const auto expected = playRow (*original, row);
        const auto heard = playRow (*restored, row);

        // Rows whose slot holds a track must be audible, so matching silence cannot pass for them.
        if (original->getTrackSummary (original->getBlindState().slotForRow (row)).loaded)
        {
            EXPECT_GT (heard.getMagnitude (0, heard.getNumSamples()), 0.0f) << row;
        }

        EXPECT_TRUE (sameSamples (heard, expected)) << "row " << row;
    }

    // Saved again, the restored session gives the same block.
    EXPECT_EQ (saved (*restored), block);
}

TEST (SessionRecall, ASessionSavedWhileRestoringLosesNothing)
{
    Fixture fixture;
    auto original = makeSession (fixture);
    const auto block = saved (*original);

    auto restored = makePreparedProcessor (48000.0);
    restore (*restored, block);
    ASSERT_TRUE (restored->isRestoringSession());
    // Saved mid-restore, the state still holds the full session rather than only what has loaded
    // so far.
    EXPECT_EQ (saved (*restored), block);
    ASSERT_TRUE (waitForRestore (*restored));
}

TEST (SessionRecall, OffsetsLoopAndCueKeepTheirTimeAtAnotherRate)
{
    Fixture fixture;
    auto original = makeSession (fixture);

    auto restored = makePreparedProcessor (96000.0);
    restore (*restored, saved (*original));
    ASSERT_TRUE (waitForRestore (*restored));

    // At 96000 Hz every frame count doubles: 1200 becomes 2400, -700 becomes -1400 and 9000
    // becomes 18000.
    EXPECT_EQ (restored->getTrackOffset (0), 2400);
    EXPECT_EQ (restored->getTrackOffset (2), -1400);
    EXPECT_EQ (restored->getTrackOffset (4), 18000);
    // The loop from 4800 to 40000 and the cue at 12000 double in the same way.
    EXPECT_EQ (restored->getLoopRegion().start, 9600);
    EXPECT_EQ (restored->getLoopRegion().end, 80000);
    EXPECT_EQ (restored->cuePosition(), 24000);
}

TEST (SessionRecall, MissingAndChangedFilesAreShownKeptAndRelinked)
{
    Fixture fixture;
    auto original = makeSession (fixture);
    const auto block = saved (*original);

    // Two files move to another folder; the third is rewritten.
    TemporaryFolder moved;
    // The files of slots 0 and 2 move away; the file of slot 4 is rewritten with 30000 different
    // frames.
    const auto movedFirst = moved.file (fixture.files[0].getFileName());
    const auto movedSecond = moved.file (fixture.files[1].getFileName());
    ASSERT_TRUE (fixture.files[0].moveFileTo (movedFirst));
    ASSERT_TRUE (fixture.files[1].moveFileTo (movedSecond));
    ASSERT_TRUE (writeWavFile (fixture.files[2], makeNoise (2, 30000, 0.3f, 9), 48000.0));

    auto restored = makePreparedProcessor (48000.0);
    restore (*restored, block);
    ASSERT_TRUE (waitForRestore (*restored));

    EXPECT_EQ (restored->getSavedFileProblem (0), SessionRecall::Problem::missing);
    EXPECT_EQ (restored->getSavedFileProblem (2), SessionRecall::Problem::missing);
    // A missing slot keeps the path it was saved with.
    EXPECT_EQ (restored->getSavedFile (0), fixture.files[0]);
    EXPECT_FALSE (restored->getTrackSummary (0).loaded);
    EXPECT_TRUE (restored->getTrackSummary (4).loaded);
    // A rewritten file still loads but is marked as changed since the save.
    EXPECT_TRUE (restored->isChangedSinceSaved (4));
    EXPECT_FALSE (restored->isChangedSinceSaved (0));
    EXPECT_EQ (restored->getSavedFileProblem (4), SessionRecall::Problem::none);

    // The missing files' entries stay in the state, offsets and all.
    const auto whileMissing = decoded (saved (*restored));
    ASSERT_NE (trackIn (whileMissing, 0), nullptr);
    ASSERT_NE (trackIn (whileMissing, 2), nullptr);
    EXPECT_EQ (trackIn (whileMissing, 0)->path, fixture.files[0].getFullPathName());
    EXPECT_EQ (trackIn (whileMissing, 2)->offset, -700);

    // Locating one offers the others missing from that folder; both come back in place.
    EXPECT_EQ (restored->findRelinkableTracks (moved.folder()), (std::vector<int>{0, 2}));
    // The original folder no longer holds any missing file.
    EXPECT_TRUE (restored->findRelinkableTracks (fixture.folder.folder()).empty());

    for (const auto slot : restored->findRelinkableTracks (moved.folder()))
        restored->relinkTrack (slot, moved.file (restored->getSavedFile (slot).getFileName()));

    ASSERT_TRUE (waitForRestore (*restored));
    pumpMessages (60);

    EXPECT_EQ (restored->getTrackSummary (0).file, movedFirst);
    EXPECT_EQ (restored->getTrackSummary (2).file, movedSecond);
    // Relinked tracks come back at their saved offsets.
    EXPECT_EQ (restored->getTrackOffset (0), 1200);
    EXPECT_EQ (restored->getTrackOffset (2), -700);
    EXPECT_EQ (restored->getSavedFileProblem (0), SessionRecall::Problem::none);
    EXPECT_EQ (trackIn (decoded (saved (*restored)), 0)->path, movedFirst.getFullPathName());
}

TEST (SessionRecall, AMissingEntryGoesOnlyWithItsRow)
{
    Fixture fixture;
    auto original = makeSession (fixture);
    const auto block = saved (*original);
    // Slot 2's file is deleted, so that slot restores as missing.
    ASSERT_TRUE (fixture.files[1].deleteFile());

    auto restored = makePreparedProcessor (48000.0);
    restore (*restored, block);
    ASSERT_TRUE (waitForRestore (*restored));
    ASSERT_NE (trackIn (decoded (saved (*restored)), 2), nullptr);

    // Saving twice keeps it; removing the row forgets it.
    ASSERT_NE (trackIn (decoded (saved (*restored)), 2), nullptr);
    // Removing the row drops both the saved entry and its reported problem; slot 0's entry stays.
    restored->removeTrack (2);
    EXPECT_EQ (trackIn (decoded (saved (*restored)), 2), nullptr);
    EXPECT_EQ (restored->getSavedFileProblem (2), SessionRecall::Problem::none);
    EXPECT_NE (trackIn (decoded (saved (*restored)), 0), nullptr);
}

TEST (SessionRecall, FilesThatAreNotPlainAudioFilesLoadNothing)
{
    TemporaryHome home;
    TemporaryFolder folder;
    const auto notAudio = folder.file ("notes.wav");
    ASSERT_TRUE (notAudio.replaceWithText ("not audio at all"));

    SessionState state;
    // A text file with a .wav name exists but is unreadable.
    state.tracks.push_back ({0, notAudio.getFullPathName(), 16, 0, 0});
    // A device, a folder and the process's standard input are not regular files, and are reported
    // missing rather than read.
    state.tracks.push_back ({1, "/dev/zero", 0, 0, 0});
    state.tracks.push_back ({2, folder.folder().getFullPathName(), 0, 0, 0});
    state.tracks.push_back ({3, "/proc/self/fd/0", 0, 0, 0});

    auto processor = makePreparedProcessor (48000.0);
    restore (*processor, SessionStateFormat::encode (state));
    ASSERT_TRUE (waitForRestore (*processor));

    EXPECT_EQ (processor->getNumLoadedTracks(), 0);
    EXPECT_EQ (processor->getSavedFileProblem (0), SessionRecall::Problem::unreadable);
    EXPECT_EQ (processor->getSavedFileProblem (1), SessionRecall::Problem::missing);
    EXPECT_EQ (processor->getSavedFileProblem (2), SessionRecall::Problem::missing);
    EXPECT_EQ (processor->getSavedFileProblem (3), SessionRecall::Problem::missing);
    // All four entries are kept in the saved state.
    EXPECT_EQ (decoded (saved (*processor)).tracks.size(), 4u);
}

TEST (SessionRecall, BadBlocksLeaveTheSessionAsItWas)
{
    Fixture fixture;
    auto processor = makeSession (fixture);
    const auto before = saved (*processor);

    juce::MemoryBlock garbage (4096);
    // Seeded, so the random bytes are the same on each run.
    juce::Random (7).fillBitsRandomly (garbage.getData(), garbage.getSize());

    auto newer = before;
    // Byte 4 of the block is set one past currentVersion.
    newer[4] = (char) (SessionStateFormat::currentVersion + 1);

    auto truncated = before;
    truncated.setSize (before.getSize() - 1);

    // A block four times maxBlockBytes, beginning with the valid state.
    juce::MemoryBlock huge (SessionStateFormat::maxBlockBytes * 4);
    huge.copyFrom (before.getData(), 0, before.getSize());

    const std::vector<std::pair<const char*, juce::MemoryBlock>> blocks{
        {"what earlier versions saved: nothing", {}},
        {"random bytes", garbage},
        {"a newer version", newer},
        {"truncated", truncated},
        {"huge", huge},
    };

    for (const auto& [name, block] : blocks)
    {
        // Each block is refused at once: no restore starts, the saved state is unchanged and the
        // three tracks stay loaded.
        processor->setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_FALSE (processor->isRestoringSession()) << name;
        pumpMessages (5);
        EXPECT_EQ (saved (*processor), before) << name;
        EXPECT_EQ (processor->getNumLoadedTracks(), 3) << name;
    }

    // Null data and a negative size are refused as well.
    processor->setStateInformation (nullptr, 100);
    processor->setStateInformation (before.getData(), -1);
    EXPECT_EQ (saved (*processor), before);
}

TEST (SessionRecall, AStateFromAnotherThreadIsRestoredOnTheMessageThread)
{
    Fixture fixture;
    auto original = makeSession (fixture);
    const auto block = saved (*original);

    auto restored = makePreparedProcessor (48000.0);
    std::thread host ([&]
                      { restore (*restored, block); });
    // Called from another thread, the restore loads nothing there; the work waits for the message
    // thread.
    host.join();

    EXPECT_EQ (restored->getNumLoadedTracks(), 0);
    // Pumping the message loop is what lets the restore begin.
    pumpMessages (20);
    ASSERT_TRUE (waitForRestore (*restored));
    EXPECT_EQ (restored->getNumLoadedTracks(), 3);
    EXPECT_EQ (saved (*restored), block);
}
