#pragma once

#include <juce_graphics/juce_graphics.h>

/** How far two colours stand apart to the eye, as the WCAG 2 contrast ratio: from 1 (the same)
    to 21 (black on white), whichever colour is lighter. Alpha is ignored. */
double contrastRatio (juce::Colour a, juce::Colour b);

/** Black or white, whichever reads better as text on a fill. */
juce::Colour labelColourOn (juce::Colour fill);
