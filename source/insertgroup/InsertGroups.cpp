#include "insertgroup/InsertGroups.h"

#include <array>

InsertGroup& InsertGroups::get (int group)
{
    static std::array<InsertGroup, numGroups> groups;
    return groups[(size_t) (group >= 0 && group < numGroups ? group : 0)];
}

juce::String InsertGroups::nameOf (int group)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + (group >= 0 && group < numGroups ? group : 0)));
}
