#include <juce_gui_basics/juce_gui_basics.h>
#include <benchmark/benchmark.h>

// JUCE is started once for the whole run: the processor's constructor needs the message
// manager, and the formats it registers need the framework's statics.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRunning;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
