/*
 * Checks the summary reported for a slot. An index of -1 and empty slots report not loaded. A
 * loaded file reports its name, full file and gain. Removing the track clears the summary and also
 * the file stored in the slot.
 */
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST (TrackSummary, NamesTheLoadedFileAndItsGainUntilTheSlotEmpties)
{
    auto processor = makePreparedProcessor();
    const TemporaryFolder folder;
    const auto file = folder.file ("take.wav");
    ASSERT_TRUE (writeWavFile (file, makeSine (2, 4800, 48000.0, 440.0, 0.5f), 48000.0));

    // No slot holds a track yet, and -1 is not a slot index.
    for (const auto slot : {-1, 0, 3, 10})
        EXPECT_FALSE (processor->getTrackSummary (slot).loaded) << slot;

    ASSERT_TRUE (processor->loadTrack (3, file));
    ProcessorTestAccess::setTrackGain (*processor, 3, 0.25f);

    const auto loaded = processor->getTrackSummary (3);
    EXPECT_TRUE (loaded.loaded);
    EXPECT_EQ (loaded.name, "take.wav");
    EXPECT_EQ (loaded.file, file);
    EXPECT_FLOAT_EQ (loaded.gain, 0.25f);

    processor->removeTrack (3);
    EXPECT_FALSE (processor->getTrackSummary (3).loaded);
    // Reads the raw slot, so the file is shown to be cleared and not just hidden behind loaded
    // being false.
    EXPECT_EQ (ProcessorTestAccess::slot (*processor, 3).file, juce::File()) << "an emptied slot forgets its file";
}
