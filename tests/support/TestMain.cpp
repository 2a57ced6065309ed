#include "support/DisplayPreparation.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    prepareDisplayForWindows();

    // Every test runs with a private home folder, so the preferences file and anything else
    // the plug-in derives from the user's folders lands in a temporary place.
    const TemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI juce;

    return RUN_ALL_TESTS();
}
