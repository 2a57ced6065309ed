#pragma once

#include "cli/TrackFiles.h"

#include <functional>
#include <vector>

/** Measures files as the plug-in would after loading each one, on as many threads as the
    machine has cores (never more than there are files). Each thread has a processor of its
    own and loads one file at a time into it, so at most one track per core is in memory.
    Results come back in the order of the files; onFileDone is called from the workers. */
std::vector<TrackFiles::Loaded> measureInParallel (const juce::StringArray& files, double hostRate,
                                                   const std::function<void()>& onFileDone);
