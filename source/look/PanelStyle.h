#pragma once

#include "look/SimpleButton.h"

/** What the export, reveal and update panels share: the dimmed page with its rounded,
    outlined card and centred title, and the colours of their two kinds of button. All read
    the current palette. */

/** Dims the window under the panel, draws the card over the panel's whole area and the
    title near its top. */
void paintPanelBackdrop (juce::Graphics& g, int width, int height, const juce::String& title);

/** The panel's "x": text only, a fill while pressed. */
void applyPanelCloseButtonColours (SimpleButton& button);

/** A panel's action button: an outlined box that fills orange while hovered or pressed. */
void applyPanelActionButtonColours (SimpleButton& button);

/** The one orange of the panels' action buttons, the same under both palettes. */
inline const juce::Colour panelActionColour{0xffb95d26};

/** The label on that orange, under both palettes: black is the one shade that keeps a thin
    label readable on it (4.7:1); the window's background colours fall short of 4.5:1. */
inline const juce::Colour panelActionTextColour{0xff000000};
