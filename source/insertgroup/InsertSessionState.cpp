#include "insertgroup/InsertSessionState.h"

#include "insertgroup/InsertGroup.h"
#include "insertgroup/InsertGroups.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Identifier tag{"QuenlarInsert"};
constexpr double lowestGainDb = -100.0;
constexpr double highestGainDb = 24.0;
} // namespace

juce::MemoryBlock InsertSessionState::encode() const
{
    juce::XmlElement xml (tag);
    xml.setAttribute ("version", version);
    xml.setAttribute ("group", group);
    xml.setAttribute ("playing", playing);
    xml.setAttribute ("gainDb", gainDb);
    xml.setAttribute ("blind", blind);
    xml.setAttribute ("blindRow", blindRow);

    const auto text = xml.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

InsertSessionState InsertSessionState::decode (const void* data, int sizeInBytes)
{
    InsertSessionState state;

    if (data == nullptr || sizeInBytes <= 0 || sizeInBytes > 4096)
        return state;

    const auto text = juce::String::fromUTF8 (static_cast<const char*> (data), sizeInBytes);
    // The parser forgives an element cut short; a state must be whole.
    if (! text.trimEnd().endsWith ("/>"))
        return state;

    const auto xml = juce::parseXML (text);

    if (xml == nullptr || ! xml->hasTagName (tag.toString()))
        return state;

    const auto savedVersion = xml->getIntAttribute ("version", 0);

    if (savedVersion < 1 || savedVersion > version)
        return state;

    const auto gainDb = xml->getDoubleAttribute ("gainDb", 0.0);

    state.group = std::clamp (xml->getIntAttribute ("group", 0), 0, InsertGroups::numGroups - 1);
    state.playing = xml->getBoolAttribute ("playing", false);
    state.gainDb = std::isfinite (gainDb) ? std::clamp (gainDb, lowestGainDb, highestGainDb) : 0.0;
    state.blind = xml->getBoolAttribute ("blind", false);
    state.blindRow = std::clamp (xml->getIntAttribute ("blindRow", -1), -1, InsertGroup::maxMembers - 1);
    return state;
}
