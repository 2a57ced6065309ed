/*
 * Holds the four groups and their blind tests as function-local statics, built on first call and
 * kept until the process ends, each test bound to the group with its index.
 */
#include "insertgroup/InsertGroups.h"

#include <array>

InsertGroup& InsertGroups::get (int group)
{
    static std::array<InsertGroup, numGroups> groups;
    return groups[(size_t) (group >= 0 && group < numGroups ? group : 0)];
}

GroupBlindTest& InsertGroups::blindTestOf (int group)
{
    static std::array<GroupBlindTest, numGroups> tests{GroupBlindTest (get (0)), GroupBlindTest (get (1)),
                                                       GroupBlindTest (get (2)), GroupBlindTest (get (3))};
    return tests[(size_t) (group >= 0 && group < numGroups ? group : 0)];
}

juce::String InsertGroups::nameOf (int group)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + (group >= 0 && group < numGroups ? group : 0)));
}
