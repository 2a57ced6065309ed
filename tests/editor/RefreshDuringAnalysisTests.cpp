#include "engine/AnalysisWorker.h"
#include "editor/QuenlarAudioProcessorEditor.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"

#include <gtest/gtest.h>

TEST (RefreshDuringAnalysis, TicksReadTheMeasurementsWhileTheWorkerWritesThem)
{
    constexpr int tracks = 4;
    auto processor = makePreparedProcessor (48000.0);

    // Ticks must not reach the product web site from a test: the check counts as done.
    ProcessorTestAccess::setUpdateCheckStarted (*processor, true);

    for (int slot = 0; slot < tracks; ++slot)
        fillSlot (*processor, slot, makeNoise (1, 5 * 48000, 0.5f / (float) (slot + 1), slot + 1));

    QuenlarAudioProcessorEditor editor (*processor);
    editor.stopTimer();
    editor.setTrackCount (tracks);
    editor.matchClicked();
    ASSERT_NE (ProcessorTestAccess::analysisWorker (*processor), nullptr);

    // The window keeps refreshing as it would on its timer while the worker measures and
    // publishes; the tick reads every row's loudness each time.
    int ticksWhileMeasuring = 0;

    while (ProcessorTestAccess::analysisWorker (*processor)->isThreadRunning())
    {
        editor.timerCallback();
        ++ticksWhileMeasuring;
    }

    editor.timerCallback();

    EXPECT_GT (ticksWhileMeasuring, 0);
    ASSERT_EQ (processor->analysisStatus(), AnalysisStatus::finished);
    EXPECT_TRUE (editor.matchButton.getToggleState());

    for (int row = 0; row < tracks; ++row)
    {
        EXPECT_EQ (editor.lanes[(size_t) row]->loudness, -120.0) << row;
        EXPECT_GT (processor->getMeasurements (row).loudness, -120.0) << row;
    }
}
