/*
 * Turns one Insert's saved state into a single-line XML element and back. Encoding uses the
 * framework's XML writer. Decoding uses a strict hand-written reader that accepts only the one
 * element with letter-named, quoted numeric attributes. Numbers are parsed with from_chars, the
 * version must be a whole number from 1 to the current one, and each value is clamped into range,
 * with the defaults kept for anything unreadable.
 */
#include "insertgroup/InsertSessionState.h"

#include "insertgroup/InsertGroup.h"
#include "insertgroup/InsertGroups.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace
{
const juce::Identifier tag{"QuenlarInsert"};
constexpr double lowestGainDb = -100.0;
constexpr double highestGainDb = 24.0;

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar (char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/** The characters a number (or "nan", "inf") is written with. */
bool isValueChar (char c) noexcept
{
    return isNameChar (c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

/** The attributes of a saved state, `<QuenlarInsert name="value" .../>` and nothing else,
    read strictly by hand: names of letters, values of the characters numbers are written
    with, each name once. Nothing when the text is anything else. The framework's XML reader
    is not used: on damaged text it reads past the end, runs for seconds or overflows. */
std::optional<std::map<std::string, std::string>> readAttributes (std::string_view text)
{
    while (! text.empty() && isSpace (text.front()))
        text.remove_prefix (1);

    while (! text.empty() && isSpace (text.back()))
        text.remove_suffix (1);

    const auto opening = "<" + tag.toString().toStdString();

    // The opening must be followed by room for the closing "/>", so the bare element gives an
    // empty map and shorter text is refused.
    if (text.substr (0, opening.size()) != opening || text.size() < opening.size() + 2
        || text.substr (text.size() - 2) != "/>")
        return std::nullopt;

    auto rest = text.substr (opening.size(), text.size() - opening.size() - 2);
    std::map<std::string, std::string> attributes;
    constexpr size_t longestValue = 40;

    while (true)
    {
        // Every attribute must follow whitespace, so a name run onto the element name or onto the
        // previous value is refused.
        const auto spaceBefore = ! rest.empty() && isSpace (rest.front());

        while (! rest.empty() && isSpace (rest.front()))
            rest.remove_prefix (1);

        if (rest.empty())
            return attributes;

        size_t nameLength = 0;

        while (nameLength < rest.size() && isNameChar (rest[nameLength]))
            ++nameLength;

        if (! spaceBefore || nameLength == 0 || rest.substr (nameLength, 2) != "=\"")
            return std::nullopt;

        const auto name = std::string (rest.substr (0, nameLength));
        rest.remove_prefix (nameLength + 2);
        size_t valueLength = 0;

        // Scans at most one character past the 40 allowed, so an over-long value is refused
        // without reading on; values can hold no quote, ampersand or angle bracket, so no entity
        // needs decoding.
        while (valueLength < rest.size() && valueLength <= longestValue && isValueChar (rest[valueLength]))
            ++valueLength;

        if (valueLength > longestValue || valueLength >= rest.size() || rest[valueLength] != '"')
            return std::nullopt;

        // A repeated name makes the whole text unreadable rather than letting one copy win.
        if (! attributes.emplace (name, std::string (rest.substr (0, valueLength))).second)
            return std::nullopt;

        rest.remove_prefix (valueLength + 1);
    }
}

/** A number as written, read the same under every locale; NaN when it is none. */
double readNumber (const std::string& text)
{
    auto value = std::numeric_limits<double>::quiet_NaN();
    const auto* end = text.data() + text.size();
    // from_chars ignores the locale and must consume the whole value, so "1.5x" or an empty value
    // gives NaN.
    const auto [last, error] = std::from_chars (text.data(), end, value);
    return error == std::errc() && last == end ? value : std::numeric_limits<double>::quiet_NaN();
}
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

    // Empty input or more than 4096 bytes gives the defaults without being read.
    if (data == nullptr || sizeInBytes <= 0 || sizeInBytes > 4096)
        return state;

    const auto attributes = readAttributes (std::string_view (static_cast<const char*> (data), (size_t) sizeInBytes));

    if (! attributes.has_value())
        return state;

    const auto number = [&attributes] (const char* name, double fallback)
    {
        const auto found = attributes->find (name);
        return found == attributes->end() ? fallback : readNumber (found->second);
    };

    const auto flag = [&attributes] (const char* name)
    {
        const auto found = attributes->find (name);
        return found != attributes->end() && (found->second == "1" || found->second == "true");
    };

    // Clamps before truncating toward zero: a group of "7" becomes 3, "2.9" becomes 2, and NaN
    // takes the fallback.
    const auto whole = [] (double value, int lowest, int highest, int fallback)
    {
        return std::isfinite (value) ? (int) std::clamp (value, (double) lowest, (double) highest) : fallback;
    };

    const auto savedVersion = number ("version", 0.0);

    // A missing version reads as 0, and that, a fractional version or one newer than this code all
    // leave the defaults.
    if (! (savedVersion >= 1.0 && savedVersion <= (double) version) || ! juce::exactlyEqual (savedVersion, std::floor (savedVersion)))
        return state;

    const auto gainDb = number ("gainDb", 0.0);

    state.group = whole (number ("group", 0.0), 0, InsertGroups::numGroups - 1, 0);
    // Flags are true only for "1" or "true"; anything else, or a missing flag, is false.
    state.playing = flag ("playing");
    state.gainDb = std::isfinite (gainDb) ? std::clamp (gainDb, lowestGainDb, highestGainDb) : 0.0;
    state.blind = flag ("blind");
    // A missing row reads as -1, meaning no row.
    state.blindRow = whole (number ("blindRow", -1.0), -1, InsertGroup::maxMembers - 1, -1);
    return state;
}
