/*
 * Pulls the plug-in's own state block out of a hosted instance's saved state and puts one back,
 * for JUCE's VST3 and LV2 hosting. Both read and write start from the instance's current state.
 * For VST3 they work on the base64 text of the IComponent element in the XML that JUCE wraps the
 * state in. For LV2 they work on the first quoted literal after "StateString" in the Turtle text.
 * read decodes that text and trims it with ownBlock; write swaps in the new block's base64 and
 * hands the rewrapped state back through setStateInformation.
 */
#include "PluginState.h"

namespace PluginState
{
namespace
{
// The header is a four-byte tag, then bytes this code does not read, then the body length as a
// little-endian value at offset 8. The block is the header plus the body.
constexpr int headerBytes = 12;

bool isVst3 (juce::AudioPluginInstance& instance)
{
    return instance.getPluginDescription().pluginFormatName == "VST3";
}

juce::MemoryBlock hostState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return block;
}

/** The plug-in's block at the start of what its wrapper stored, cut at its own length. */
juce::MemoryBlock ownBlock (const juce::MemoryBlock& stored)
{
    // A store that is too short or lacks the tag gives no block. For example, a body length of 80
    // needs 92 bytes: with at least 92 stored, the first 92 are kept; with fewer, the result is
    // empty, never a partial block.
    if (stored.getSize() < (size_t) headerBytes || std::memcmp (stored.getData(), "QNLS", 4) != 0)
        return {};

    const auto body = juce::ByteOrder::littleEndianInt (static_cast<const char*> (stored.getData()) + 8);
    const auto length = (size_t) headerBytes + body;
    return length <= stored.getSize() ? juce::MemoryBlock (stored.getData(), length) : juce::MemoryBlock();
}

/** The range of the Turtle string literal that holds the plug-in's state property. */
juce::Range<int> lv2Literal (const juce::String& turtle)
{
    // The literal ends at the next quote, since base64 text holds none. Any missing piece gives an
    // empty range, which read and write both treat as no state.
    const auto property = turtle.indexOf ("StateString");
    const auto open = property < 0 ? -1 : turtle.indexOfChar (property, '"');
    const auto close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
    return close < 0 ? juce::Range<int>() : juce::Range<int> (open + 1, close);
}
} // namespace

juce::MemoryBlock read (juce::AudioPluginInstance& instance)
{
    const auto state = hostState (instance);
    juce::MemoryBlock stored;

    if (isVst3 (instance))
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        const auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;

        if (component == nullptr || ! stored.fromBase64Encoding (component->getAllSubText()))
            return {};
    }
    else
    {
        const auto turtle = state.toString();
        const auto literal = lv2Literal (turtle);

        if (literal.isEmpty() || ! stored.fromBase64Encoding (turtle.substring (literal.getStart(), literal.getEnd())))
            return {};
    }

    return ownBlock (stored);
}

bool write (juce::AudioPluginInstance& instance, const juce::MemoryBlock& block)
{
    const auto state = hostState (instance);
    juce::MemoryBlock wrapped;

    if (isVst3 (instance))
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;

        if (component == nullptr)
            return false;

        // The old text is removed first; otherwise the new base64 would be added next to it.
        component->deleteAllTextElements();
        component->addTextElement (block.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (*xml, wrapped);
    }
    else
    {
        const auto turtle = state.toString();
        const auto literal = lv2Literal (turtle);

        if (literal.isEmpty())
            return false;

        const auto replaced = turtle.replaceSection (literal.getStart(), literal.getLength(), block.toBase64Encoding());
        wrapped.replaceAll (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
    }

    // The instance's own loading decides whether the block is taken; true only means it was
    // delivered.
    instance.setStateInformation (wrapped.getData(), (int) wrapped.getSize());
    return true;
}
} // namespace PluginState
