/*
 * Connects the window's blind-test calls to the processor's BlindState. Each call takes the state
 * fresh from the processor and forwards to it. Starting a test and beginning a round both need the
 * shuffleRows function the window binds: it supplies the shuffled rows, and without it those calls
 * change nothing. For the log, each track's description is rebuilt from the file the processor
 * holds in that test slot. Matching loudness before a test is left to the MatchFirst member.
 */
#include "panels/TrackBlindTest.h"

#include "blindstate/LoudnessSpread.h"
#include "engine/QuenlarAudioProcessor.h"

TrackBlindTest::TrackBlindTest (QuenlarAudioProcessor& processorToUse)
    : processor (processorToUse)
    , matching (processorToUse)
{
}

BlindState& TrackBlindTest::state() const
{
    return processor.getBlindState();
}

const BlindTestSession* TrackBlindTest::test() const
{
    return state().getTest();
}

bool TrackBlindTest::isTestRunning() const
{
    return state().isTestRunning();
}

juce::String TrackBlindTest::startTest (BlindTestKind kind, juce::Random& random)
{
    // Refused without touching the state: no shuffle function bound, fewer than two tracks loaded,
    // or a test already running. The empty string here says nothing of whether a test began;
    // isTestRunning tells that.
    if (! shuffleRows || processor.getNumLoadedTracks() < 2 || state().isTestRunning())
        return {};

    // Taken before the first round shuffles the rows, which go back to it after the test.
    auto orderBefore = state().getRowOrder();
    const auto rows = shuffleRows (random);

    // Only trackWithoutRow gives a message. The other outcomes fall through to the empty string.
    switch (state().startTest (kind, rows, std::move (orderBefore)))
    {
        case BlindState::StartOutcome::trackWithoutRow:
            // A track in a slot that no row shows (the window can have fewer rows than
            // tracks) could be heard under no letter.
            return "Every loaded track needs a row of its own: add rows until all tracks show.";

        case BlindState::StartOutcome::started:
        case BlindState::StartOutcome::tooFewTracks:
        case BlindState::StartOutcome::refused:
            break;
    }

    return {};
}

bool TrackBlindTest::completeRound()
{
    return state().completeRound();
}

bool TrackBlindTest::beginRound (juce::Random& random)
{
    // The && short-circuits, so with no shuffle function bound the rows are not shuffled and the
    // state is never asked.
    return shuffleRows && state().beginRound (shuffleRows (random));
}

bool TrackBlindTest::rate (int letter, int rating)
{
    return state().rate (letter, rating);
}

bool TrackBlindTest::markFavourite (int letter)
{
    return state().markFavourite (letter);
}

bool TrackBlindTest::identify (int letter, int track)
{
    return state().identify (letter, track);
}

bool TrackBlindTest::finishTest()
{
    return state().finishTest();
}

void TrackBlindTest::abandonTest()
{
    state().abandonTest();
}

BlindTestLog::Setting TrackBlindTest::settingForLog()
{
    auto described = state().getTestSetting();
    const auto& testSlots = state().getTestSlots();

    // Pairs test slot t with described track t and stops at the shorter list. The name and gain
    // come from the state's setting; the file details come from the processor's summary of that
    // slot.
    for (size_t t = 0; t < testSlots.size() && t < described.tracks.size(); ++t)
    {
        const auto track = processor.getTrackSummary (testSlots[t]);
        described.tracks[t] = BlindTestLog::describeFile (track.file, described.tracks[t].name, described.tracks[t].gain);
    }

    return described;
}

juce::String TrackBlindTest::loudnessWarning() const
{
    // Empty when the loaded tracks' loudness spread needs no warning.
    return LoudnessSpread::needsWarning (processor) ? LoudnessSpread::describe (LoudnessSpread::unmatchedSpread (processor))
                                                    : juce::String();
}

void TrackBlindTest::matchFirst (std::function<void()> then, std::function<void (const juce::String&)> gaveUp)
{
    // The give-up message is built only when MatchFirst gives up, so it shows the processor's
    // analysis status at that moment. An empty gaveUp is never called.
    matching.begin (std::move (then),
                    [this, gaveUp = std::move (gaveUp)]
                    {
                        if (gaveUp)
                            gaveUp (analysisStatusText (processor.analysisStatus(), processor.matchedLoudness()));
                    });
}

void TrackBlindTest::cancelMatchFirst()
{
    matching.cancel();
}

bool TrackBlindTest::isMatchingFirst() const
{
    return matching.isWaiting();
}
