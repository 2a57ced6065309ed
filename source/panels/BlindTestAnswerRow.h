#pragma once

#include "blindtest/BlindTestSession.h"
#include "look/SimpleButton.h"

#include <functional>
#include <memory>
#include <vector>

/** The answer controls of one letter in a round: five rating boxes and a favourite box for a
    preference test, or a box that opens the list of original tracks for an identification
    test. It reports choices through its callbacks and shows what the round holds. */
class BlindTestAnswerRow : public juce::Component
{
public:
    BlindTestAnswerRow (BlindTestKind kind, int letterIndex, const juce::String& letter, juce::StringArray trackNames);

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Shows the round's answers for this letter. */
    void show (const BlindTestRound& round);

    /** Copies the current palette into the boxes. */
    void refreshColours();

    /** Opens the list of tracks under the identification box. */
    void openTrackList();

    /** How a track is named in the list and on the box: "2. name.wav". */
    static juce::String trackLabel (const juce::StringArray& trackNames, int track);

    const BlindTestKind kind;
    const int letterIndex;
    const juce::String letter;
    const juce::StringArray trackNames;

    std::function<void (int letter, int rating)> onRate;
    std::function<void (int letter)> onFavourite;
    std::function<void (int letter, int track)> onIdentify;

    std::vector<std::unique_ptr<SimpleButton>> ratingButtons;
    SimpleButton favouriteButton{"Favourite"};
    SimpleButton trackButton{"Choose track"};

private:
    /** The tracks other letters of the round already have, shown with a tick in the list. */
    std::vector<int> namedElsewhere;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlindTestAnswerRow)
};
