#pragma once

#include "support/TestEnvironment.h"

#include <juce_core/juce_core.h>

/** Puts a stand-in for the desktop's folder opener first on PATH for the object's lifetime.
    Each run of it records the arguments it was given, one per line, so a test can see what
    would have been opened without a file browser appearing. */
class FakeFolderOpener
{
public:
    FakeFolderOpener();
    ~FakeFolderOpener();

    /** The arguments of every run so far, waiting (half a minute at most, so only a broken
        opener makes a test slow) until at least `runs` have finished. */
    std::vector<juce::StringArray> waitForRuns (size_t runs) const;

    /** The arguments of the runs that have finished so far. */
    std::vector<juce::StringArray> finishedRuns() const;

private:
    TemporaryFolder bin;
    juce::File calls;
    juce::String previousPath;
};
