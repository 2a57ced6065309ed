/*
 * Holds one blind test's state: the rounds already kept and at most one round being answered, held
 * in an optional. beginRound fills that optional after checking the order, and rate,
 * markFavourite, identify and noteMatching change it. completeRound or finish move it into the
 * kept list once it is complete; finish also drops an incomplete round. The round and answer calls
 * that do not fit return false and leave the state unchanged.
 */
#include "blindtest/BlindTestSession.h"

#include <algorithm>

// order is taken by value, so sorting it leaves the caller's vector alone. Once sorted, a
// permutation must equal its index at every position: {2,0,1} passes, and {0,0,2} fails at index
// 1.
bool BlindTestSession::isPermutation (std::vector<int> order, int size)
{
    if ((int) order.size() != size)
        return false;

    std::sort (order.begin(), order.end());

    for (int i = 0; i < size; ++i)
        if (order[(size_t) i] != i)
            return false;

    return true;
}

BlindTestSession::BlindTestSession (BlindTestKind kindToUse, juce::StringArray names, juce::StringArray letterLabels)
    : kind (kindToUse)
    , trackNames (std::move (names))
    , letters (std::move (letterLabels))
{
}

bool BlindTestSession::beginRound (std::vector<int> order, juce::Time started, bool loudnessMatched)
{
    // A round is also refused when the letters and names differ in count, since each letter must
    // stand for exactly one track.
    if (current.has_value() || letters.size() != trackNames.size() || ! isPermutation (order, getNumTracks()))
        return false;

    BlindTestRound round;
    round.order = std::move (order);
    round.started = started;
    round.loudnessMatched = loudnessMatched;
    // matchedAtStart is fixed here, while loudnessMatched can only become false later, through
    // noteMatching.
    round.matchedAtStart = loudnessMatched;
    // 0 and -1 mark unanswered entries, which isCurrentRoundComplete looks for.
    round.ratings.assign ((size_t) getNumTracks(), 0);
    round.identified.assign ((size_t) getNumTracks(), -1);
    current = std::move (round);
    return true;
}

bool BlindTestSession::rate (int letter, int rating, double secondsIntoRound)
{
    if (! current || kind != BlindTestKind::preference || letter < 0 || letter >= getNumTracks() || rating < lowestRating || rating > highestRating)
        return false;

    current->ratings[(size_t) letter] = rating;
    current->answers.push_back ({BlindTestAnswer::What::rating, letter, rating, secondsIntoRound});
    return true;
}

bool BlindTestSession::markFavourite (int letter, double secondsIntoRound)
{
    if (! current || kind != BlindTestKind::preference || letter < 0 || letter >= getNumTracks())
        return false;

    current->favourite = letter;
    current->answers.push_back ({BlindTestAnswer::What::favourite, letter, 0, secondsIntoRound});
    return true;
}

bool BlindTestSession::identify (int letter, int track, double secondsIntoRound)
{
    if (! current || kind != BlindTestKind::identification || letter < 0 || letter >= getNumTracks() || track < 0 || track >= getNumTracks())
        return false;

    // Any letter already holding this track loses it first. If A had track 1 and B is then named
    // track 1, A becomes unnamed again.
    for (auto& named : current->identified)
        if (named == track)
            named = -1;

    current->identified[(size_t) letter] = track;
    current->answers.push_back ({BlindTestAnswer::What::identification, letter, track, secondsIntoRound});
    return true;
}

bool BlindTestSession::noteMatching (bool matched, double secondsIntoRound)
{
    if (! current)
        return false;

    const auto& changes = current->matchingChanges;
    // The state last seen is the latest change or, when there is none, the state at the start; a
    // repeat of that state is not logged.
    const auto matchedBefore = changes.empty() ? current->matchedAtStart : changes.back().matched;

    if (matched == matchedBefore)
        return false;

    current->matchingChanges.push_back ({matched, secondsIntoRound});
    // Any noted change marks the round as unmatched, even one that switches matching back on.
    current->loudnessMatched = false;
    return true;
}

bool BlindTestSession::isCurrentRoundComplete() const
{
    if (! current)
        return false;

    if (kind == BlindTestKind::preference)
        return current->favourite >= 0 && std::none_of (current->ratings.begin(), current->ratings.end(), [] (int r)
                                                        { return r == 0; });

    return std::none_of (current->identified.begin(), current->identified.end(), [] (int t)
                         { return t < 0; });
}

bool BlindTestSession::completeRound()
{
    if (! isCurrentRoundComplete())
        return false;

    rounds.push_back (std::move (*current));
    current.reset();
    return true;
}

bool BlindTestSession::canFinish() const
{
    // A session with kept rounds can finish even while its current round is unfinished; finish
    // then drops that round.
    return isCurrentRoundComplete() || ! rounds.empty();
}

void BlindTestSession::finish()
{
    if (isCurrentRoundComplete())
        rounds.push_back (std::move (*current));

    // Clearing the round even when it was kept leaves no round being answered, so a later
    // beginRound is accepted.
    current.reset();
}
