#include "look/Palette.h"

// Entries 2, 3, 6, 7 and 8 are not read by the window.
const Palette lightPalette { {
    0xffdcd9d5, 0xff2b2b2b, 0x00000000, 0x00000000, 0xff2b2b2b, 0xff2b2b2b, 0x00000000,
    0x00000000, 0x00000000, 0x00000000, 0xff2b2b2b, 0xff2b2b2b, 0xff2b2b2b, 0x00000000,
    0xffb95d26, 0xff2b2b2b, 0xff2b2b2b, 0xffb95d26, 0xffb95d26, 0xff2b2b2b } };

const Palette darkPalette { {
    0xff1a1a1a, 0xff8f8a82, 0x00000000, 0x00000000, 0xff8c8982, 0x00000000, 0x00000000,
    0x00000000, 0x00000000, 0x00000000, 0xff464441, 0xff8c8982, 0xff8f8a82, 0xff464441,
    0xff6e4b35, 0xff464441, 0xff464441, 0xff6e4b35, 0xff6e4b35, 0xff6e4b35 } };

const Palette* currentPalette = &lightPalette;

bool isDarkPaletteCurrent()
{
    return currentPalette == &darkPalette;
}

void selectPalette (bool lightMode)
{
    currentPalette = lightMode ? &lightPalette : &darkPalette;
}
