#include "support/DisplayPreparation.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <benchmark/benchmark.h>

// JUCE is started once for the whole run: the processor's constructor needs the message
// manager, and the formats it registers need the framework's statics.
int main (int argc, char** argv)
{
    // The idle-window benchmark opens a real window, under a bare X server as the tests do.
    prepareDisplayForWindows();
    juce::ScopedJuceInitialiser_GUI juceRunning;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
