#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

/** A fixed table of ARGB colours; the window reads entries by number or by name. */
struct Palette
{
    enum Entry
    {
        background = 0,
        text = 1,
        infoText = 2,
        transportMark = 3,
        transportFill = 4,
        buttonOutline = 5,
        fieldBackground = 9,
        outline = 10,
        panelButtonOn = 11,
        titleText = 12,
        toggleOff = 13,
        accent = 14,
        stopFill = 15,
        addTrackFill = 16,
        matchOn = 17,
        blindOn = 18,
        shuffleFill = 19,
        numEntries
    };

    std::array<juce::uint32, numEntries> argb;

    juce::Colour operator[] (int entry) const { return juce::Colour (argb[(size_t) entry]); }
};

extern const Palette lightPalette;
extern const Palette darkPalette;

/** The palette every painter reads, shared by the whole process: two open windows always
    show the palette last chosen in either. Message thread only. */
extern const Palette* currentPalette;

/** True while the dark palette is the current one (tested by identity, as the painters do). */
bool isDarkPaletteCurrent();

/** Makes the light or the dark palette current. */
void selectPalette (bool lightMode);
