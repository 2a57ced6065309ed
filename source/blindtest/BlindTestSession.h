#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/** What the listener is asked in every round of a test, chosen when the test starts. */
enum class BlindTestKind
{
    /** Rate each letter from 1 to 5 and mark one favourite. */
    preference,
    /** Say which original track each letter is, each track once. */
    identification
};

/** One answer as it was given, in the order given: the listener may change their mind, and the
    log keeps every step. */
struct BlindTestAnswer
{
    enum class What
    {
        rating,
        favourite,
        identification
    };

    What what = What::rating;
    int letter = 0;
    /** The rating (1 to 5), or the track named (0-based); unused for a favourite. */
    int value = 0;
    double secondsIntoRound = 0.0;
};

/** Loudness matching switched on or off while a round was answered. */
struct BlindTestMatchingChange
{
    bool matched = false;
    double secondsIntoRound = 0.0;
};

/** One round: which track played under each letter and what the listener answered. */
struct BlindTestRound
{
    /** order[letter] is the track (0-based, in the test's track order) heard under it. */
    std::vector<int> order;
    juce::Time started;
    /** Matched from the round's start to its end: a round in which matching went off even
        for a moment, or came on only later, was not. */
    bool loudnessMatched = false;
    bool matchedAtStart = false;
    /** Every change of matching during the round, in order. */
    std::vector<BlindTestMatchingChange> matchingChanges;

    /** Per letter: a rating of 1 to 5, 0 while unrated. */
    std::vector<int> ratings;
    /** The favourite letter, -1 while none. */
    int favourite = -1;
    /** Per letter: the track named for it, -1 while none. */
    std::vector<int> identified;

    std::vector<BlindTestAnswer> answers;
};

/** The state of one blind test: its kind, its tracks and letters, the finished rounds and the
    round being answered. It knows nothing of windows or audio; the panel feeds it the order
    of each round and the listener's answers. */
class BlindTestSession
{
public:
    static constexpr int lowestRating = 1;
    static constexpr int highestRating = 5;

    /** Whether `order` holds each of 0 to size - 1 exactly once. */
    static bool isPermutation (std::vector<int> order, int size);

    /** trackNames in the test's track order (the slots in ascending order); letters in row
        order, as many as tracks. */
    BlindTestSession (BlindTestKind kind, juce::StringArray trackNames, juce::StringArray letters);

    BlindTestKind getKind() const { return kind; }
    int getNumTracks() const { return trackNames.size(); }
    const juce::StringArray& getTrackNames() const { return trackNames; }
    const juce::StringArray& getLetters() const { return letters; }

    /** Starts a round with the order the rows were shuffled into. Refused (false) while the
        current round is unfinished or when the order is not a permutation of the tracks. */
    [[nodiscard]] bool beginRound (std::vector<int> order, juce::Time started, bool loudnessMatched);

    /** The listener's answers for the current round; each returns false and changes nothing
        when it does not fit the test's kind or is out of range. Naming a track that another
        letter already has takes it from that letter, so each track is named once. */
    bool rate (int letter, int rating, double secondsIntoRound);
    bool markFavourite (int letter, double secondsIntoRound);
    bool identify (int letter, int track, double secondsIntoRound);

    /** Notes that loudness matching is now on or off; returns false and notes nothing when
        no round is being answered or matching has not changed since the round last saw it. */
    bool noteMatching (bool matched, double secondsIntoRound);

    bool hasCurrentRound() const { return current.has_value(); }
    const BlindTestRound* getCurrentRound() const { return current ? &*current : nullptr; }

    /** Every letter answered: rated and a favourite marked, or every letter given a track. */
    bool isCurrentRoundComplete() const;

    /** Keeps the current round, which must be complete; the next round begins with beginRound. */
    [[nodiscard]] bool completeRound();

    /** Whether finishing leaves something to show: a complete current round or a kept one. */
    bool canFinish() const;

    /** Ends the test: keeps a complete current round and drops an unfinished one. */
    void finish();

    const std::vector<BlindTestRound>& getRounds() const { return rounds; }

private:
    BlindTestKind kind;
    juce::StringArray trackNames;
    juce::StringArray letters;
    std::vector<BlindTestRound> rounds;
    std::optional<BlindTestRound> current;
};
