/*
 * Checks the short reasons shown for each refused load and the single progress bar that the three
 * load phases fill in turn. describeLoadFailure maps each failure to a fixed phrase and gives an
 * empty string where nothing was refused. LoadProgress follows which phase was reported last,
 * tracks the fraction of the whole bar and keeps a cancel flag.
 */
#include "decoding/LoadFailureText.h"
#include "decoding/LoadProgress.h"

#include <gtest/gtest.h>

TEST (LoadFailureText, EveryRefusalHasAShortPlainReason)
{
    const std::pair<LoadFailure, const char*> cases[] {
        { LoadFailure::notAudio, "Not an audio file" },
        { LoadFailure::unsupported, "Unsupported or damaged file" },
        { LoadFailure::tooLong, "Too long" },
        { LoadFailure::tooManyChannels, "Too many channels" },
        { LoadFailure::invalidSamples, "Invalid samples" },
        { LoadFailure::outOfMemory, "Not enough memory" },
        { LoadFailure::none, "" },
        { LoadFailure::cancelled, "" },
    };

    for (const auto& [failure, text] : cases)
        EXPECT_EQ (describeLoadFailure (failure), text) << (int) failure;
}

TEST (LoadProgress, ThePhasesFillOneBarInOrder)
{
    LoadProgress progress;
    EXPECT_EQ (progress.getProgress(), 0.0f);

    float previous = -1.0f;

    // Each phase is reported at 0, 0.5 and 1 in order, and the overall bar never moves back.
    for (const auto phase : { LoadProgress::Phase::decoding, LoadProgress::Phase::converting, LoadProgress::Phase::measuring })
    {
        for (const auto fraction : { 0.0, 0.5, 1.0 })
        {
            progress.report (phase, fraction);
            EXPECT_EQ (progress.getPhase(), phase);
            EXPECT_GE (progress.getProgress(), previous);
            previous = progress.getProgress();
        }
    }

    EXPECT_FLOAT_EQ (progress.getProgress(), 1.0f);
    progress.report (LoadProgress::Phase::decoding, 7.0);
    // A fraction above 1 is held at the end of its phase, and decoding's phase ends at 0.4 of the
    // bar. Reporting an earlier phase moves the bar back from 1.0.
    EXPECT_FLOAT_EQ (progress.getProgress(), 0.4f);
    EXPECT_FALSE (progress.isCancelled());
    progress.cancel();
    EXPECT_TRUE (progress.isCancelled());
}
