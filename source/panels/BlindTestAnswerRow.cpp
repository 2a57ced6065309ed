/*
 * Builds the answer boxes for one letter according to the test kind: one box per rating plus a
 * favourite box, or a single box that opens a popup list of tracks. Clicks become onRate,
 * onFavourite or onIdentify calls that carry letterIndex. The row stores no answer itself, so show
 * must be called again to redraw the boxes from a round. namedElsewhere, refilled by show, only
 * changes the wording of the menu items.
 */
#include "panels/BlindTestAnswerRow.h"

#include "look/InterfaceFont.h"
#include "look/Palette.h"
#include "look/PanelStyle.h"

#include <algorithm>

namespace
{
// Pixel sizes: the letter column is 28 wide and every box 26 tall, spaced 4 apart.
constexpr int letterWidth = 28;
constexpr int ratingBoxSize = 26;
constexpr int gap = 4;
constexpr int favouriteWidth = 90;
constexpr int trackButtonWidth = 270;

/** Answer boxes must not take the keyboard focus, or the space bar (play and stop) would
    press the last box clicked instead. */
void keepFocusAway (juce::Button& button)
{
    button.setWantsKeyboardFocus (false);
    button.setMouseClickGrabsKeyboardFocus (false);
}

// Filled boxes read black on orange. SimpleButton draws the label of an unfilled outlined box in
// its outline colour, so unselected boxes show the palette's text colour.
void applyAnswerColours (SimpleButton& button)
{
    const auto& palette = *currentPalette;
    button.onColour = panelActionColour;
    button.offColour = juce::Colours::transparentBlack;
    button.outlineColour = palette[Palette::text];
    button.textColour = panelActionTextColour;
    button.repaint();
}
} // namespace

BlindTestAnswerRow::BlindTestAnswerRow (BlindTestKind kindToUse, int index, const juce::String& letterText, juce::StringArray names)
    : kind (kindToUse)
    , letterIndex (index)
    , letter (letterText)
    , trackNames (std::move (names))
{
    if (kind == BlindTestKind::preference)
    {
        // One box per rating from lowestRating to highestRating, each labelled with its number and
        // reporting it with this row's letterIndex.
        for (int rating = BlindTestSession::lowestRating; rating <= BlindTestSession::highestRating; ++rating)
        {
            auto button = std::make_unique<SimpleButton> (juce::String (rating));
            button->textHeight = 18.0f;
            button->onClick = [this, rating]
            {
                if (onRate)
                    onRate (letterIndex, rating);
            };
            keepFocusAway (*button);
            addAndMakeVisible (*button);
            ratingButtons.push_back (std::move (button));
        }

        favouriteButton.textHeight = 18.0f;
        favouriteButton.onClick = [this]
        {
            if (onFavourite)
                onFavourite (letterIndex);
        };
        keepFocusAway (favouriteButton);
        addAndMakeVisible (favouriteButton);
    }
    else
    {
        trackButton.textHeight = 18.0f;
        trackButton.onClick = [this]
        { openTrackList(); };
        keepFocusAway (trackButton);
        addAndMakeVisible (trackButton);
    }

    refreshColours();
}

juce::String BlindTestAnswerRow::trackLabel (const juce::StringArray& names, int track)
{
    // Track 1 with names {"a.wav", "b.wav"} gives "2. b.wav"; an index out of range gives an empty
    // name after the number, since juce::StringArray returns an empty string there.
    return juce::String (track + 1) + ". " + names[track];
}

void BlindTestAnswerRow::paint (juce::Graphics& g)
{
    g.setColour ((*currentPalette)[Palette::text]);
    g.setFont (interfaceFont (22.0f));
    g.drawText (letter, 0, 0, letterWidth, getHeight(), juce::Justification::centredLeft, false);
}

void BlindTestAnswerRow::resized()
{
    const auto y = (getHeight() - ratingBoxSize) / 2;
    auto x = letterWidth;

    for (auto& button : ratingButtons)
    {
        button->setBounds (x, y, ratingBoxSize, ratingBoxSize);
        x += ratingBoxSize + gap;
    }

    // With five ratings the loop leaves x at 28 + 5 * 30 = 178, so the favourite box starts 8 px
    // further on, at 186.
    favouriteButton.setBounds (x + 2 * gap, y, favouriteWidth, ratingBoxSize);
    // Both kinds' boxes get bounds, but only the one added as a child shows. The track box is at
    // most 270 wide and never negative.
    trackButton.setBounds (letterWidth, y, std::min (trackButtonWidth, std::max (0, getWidth() - letterWidth)), ratingBoxSize);
}

void BlindTestAnswerRow::show (const BlindTestRound& round)
{
    const auto at = (size_t) letterIndex;

    for (size_t i = 0; i < ratingButtons.size(); ++i)
        ratingButtons[i]->setToggleState (round.ratings.size() > at && round.ratings[at] == (int) i + 1, juce::dontSendNotification);

    favouriteButton.setToggleState (round.favourite == letterIndex, juce::dontSendNotification);

    const auto named = round.identified.size() > at ? round.identified[at] : -1;
    trackButton.setButtonText (named >= 0 ? trackLabel (trackNames, named) : juce::String ("Choose track"));
    trackButton.setToggleState (named >= 0, juce::dontSendNotification);

    // Rebuilt on every show, so the list matches the round last shown; a negative entry counts as
    // no track.
    namedElsewhere.clear();

    for (size_t other = 0; other < round.identified.size(); ++other)
        if (other != at && round.identified[other] >= 0)
            namedElsewhere.push_back (round.identified[other]);

    repaint();
}

void BlindTestAnswerRow::refreshColours()
{
    for (auto& button : ratingButtons)
        applyAnswerColours (*button);

    applyAnswerColours (favouriteButton);
    applyAnswerColours (trackButton);
}

void BlindTestAnswerRow::openTrackList()
{
    juce::PopupMenu menu;

    // A track another letter has is still offered: choosing it here takes it from there.
    for (int track = 0; track < trackNames.size(); ++track)
    {
        const auto elsewhere = std::find (namedElsewhere.begin(), namedElsewhere.end(), track) != namedElsewhere.end();
        menu.addItem (track + 1, trackLabel (trackNames, track) + (elsewhere ? "  (named for another letter)" : ""));
    }

    // Drawn with the window's look, as the main menu is.
    menu.setLookAndFeel (&getLookAndFeel());

    // Item ids are track + 1 because 0 means the menu was dismissed, and the callback subtracts
    // the 1 again. The SafePointer drops the choice if the row was deleted while the menu was
    // open.
    juce::Component::SafePointer<BlindTestAnswerRow> row (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&trackButton),
                        [row] (int chosen)
                        {
                            if (row != nullptr && chosen > 0 && row->onIdentify)
                                row->onIdentify (row->letterIndex, chosen - 1);
                        });
}
