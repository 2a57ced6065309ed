#include "look/Palette.h"

// Entries 6, 7 and 8 are not read by the window. The help text is a darker shade of the
// accent in light mode: the accent itself is bright enough for marks but too faint for
// thin text on the light background. Under the dark palette every mark stands out from the
// background by at least 3:1: the greys of the buttons, boxes and outlines, and the accent
// (the selection box, the playhead), which is brighter still so that a selected box differs
// from an unselected one in lightness as well as in hue. The transport's arrows stand out
// from their buttons' fill.
const Palette lightPalette { {
    0xffdcd9d5, 0xff2b2b2b, 0xff90491e, 0xffdcd9d5, 0xff2b2b2b, 0xff2b2b2b, 0x00000000,
    0x00000000, 0x00000000, 0x00000000, 0xff2b2b2b, 0xff2b2b2b, 0xff2b2b2b, 0x00000000,
    0xffb95d26, 0xff2b2b2b, 0xff2b2b2b, 0xffb95d26, 0xffb95d26, 0xff2b2b2b } };

const Palette darkPalette { {
    0xff1a1a1a, 0xff8f8a82, 0xff8f8a82, 0xffd6d2ca, 0xff8c8982, 0x00000000, 0x00000000,
    0x00000000, 0x00000000, 0x00000000, 0xff6b6964, 0xff8c8982, 0xff8f8a82, 0xff6b6964,
    0xffcc8452, 0xff6b6964, 0xff6b6964, 0xffcc8452, 0xffcc8452, 0xffcc8452 } };

const Palette* currentPalette = &lightPalette;

bool isDarkPaletteCurrent()
{
    return currentPalette == &darkPalette;
}

void selectPalette (bool lightMode)
{
    currentPalette = lightMode ? &lightPalette : &darkPalette;
}
