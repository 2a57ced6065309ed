#pragma once

#include "insertgroup/GroupBlindTest.h"
#include "insertgroup/InsertGroup.h"

/** The comparison groups of this host process, A to D: one registry for every Insert that the
    host loads into the process, made on first use and kept until the process ends (so an
    audio thread never sees a group go away). */
namespace InsertGroups
{
inline constexpr int numGroups = 4;

/** Group 0 to 3 (A to D); any other number gives group A. */
InsertGroup& get (int group);

/** The blind test of group 0 to 3, running, finished or none; message thread only. */
GroupBlindTest& blindTestOf (int group);

/** "A" to "D". */
juce::String nameOf (int group);
} // namespace InsertGroups
