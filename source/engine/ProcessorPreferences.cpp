#include "engine/QuenlarAudioProcessor.h"

#include "engine/PreferencesLocation.h"

namespace
{
const juce::Identifier rootTag ("PREFERENCES");
const juce::Identifier lightModeAttribute ("uiLightMode");
const juce::Identifier hideInfoAttribute ("uiHideInfo");
const juce::Identifier showWaveformsAttribute ("uiShowWaveforms");
const juce::Identifier zoomAttribute ("uiZoom");
const juce::Identifier nullModeAttribute ("uiNullMode");
const juce::Identifier updateSeenAttribute ("updateSeen");
const juce::Identifier playFromStartAttribute ("uiPlayFromStart");
const juce::Identifier updateChecksAttribute ("updateChecks");
const juce::Identifier updateCheckedAttribute ("updateChecked");
const juce::Identifier updatePublishedAttribute ("updatePublished");

/** A check time as the file keeps it (milliseconds since 1970), zero when absent or not a
    number. */
juce::Time readCheckTime (const juce::XmlElement& root)
{
    return juce::Time (root.getStringAttribute (updateCheckedAttribute).getLargeIntValue());
}

// The file holds one short element; anything near this size was not written by us.
constexpr int64_t maxPreferencesBytes = 64 * 1024;

/** The preferences element, or null for a file that is too large, unreadable or carries a
    document type declaration. Such a declaration could name other files (or network paths)
    for the parser to pull in as entities, and the file we write never has one, so it is
    refused outright; the text is parsed on its own, with no source to resolve names against. */
std::unique_ptr<juce::XmlElement> readPreferencesElement (const juce::File& file)
{
    juce::FileInputStream stream (file);

    if (! stream.openedOk() || stream.getTotalLength() > maxPreferencesBytes)
        return nullptr;

    juce::MemoryBlock bytes;
    stream.readIntoMemoryBlock (bytes, (ssize_t) maxPreferencesBytes + 1);

    if ((int64_t) bytes.getSize() > maxPreferencesBytes)
        return nullptr;

    const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());

    if (text.containsIgnoreCase ("<!DOCTYPE") || text.containsIgnoreCase ("<!ENTITY"))
        return nullptr;

    return juce::XmlDocument (text).getDocumentElement();
}
} // namespace

juce::File QuenlarAudioProcessor::getPreferencesFile() const
{
    return PreferencesLocation::current();
}

void QuenlarAudioProcessor::loadPreferences()
{
    const auto file = PreferencesLocation::fileToRead();

    if (file.getFullPathName().isEmpty() || !file.existsAsFile())
        return;

    const auto root = readPreferencesElement (file);

    if (root == nullptr || !root->hasTagName (rootTag))
        return;

    windowState.lightMode = root->getBoolAttribute (lightModeAttribute, windowState.lightMode);
    windowState.hideInfo = root->getBoolAttribute (hideInfoAttribute, windowState.hideInfo);
    windowState.hideWaveforms = !root->getBoolAttribute (showWaveformsAttribute, !windowState.hideWaveforms);

    if (root->hasAttribute (zoomAttribute))
        windowState.zoom = (float) root->getDoubleAttribute (zoomAttribute);

    windowState.playFromStart = root->getBoolAttribute (playFromStartAttribute, windowState.playFromStart);
    update.updateSeen = root->getStringAttribute (updateSeenAttribute);
    update.updateChecksOn = root->getBoolAttribute (updateChecksAttribute, update.updateChecksOn);
    update.lastUpdateCheck = readCheckTime (*root);
    update.lastPublishedVersion = root->getStringAttribute (updatePublishedAttribute);
}

void QuenlarAudioProcessor::savePreferences()
{
    const auto file = getPreferencesFile();

    // Several instances share the file; one that loaded it before another checked for
    // updates must not set the check's time back.
    reloadUpdateCheck();

    [[maybe_unused]] const auto folderMade = file.getParentDirectory().createDirectory();

    juce::XmlElement root (rootTag);
    root.setAttribute (lightModeAttribute, windowState.lightMode ? "1" : "0");
    root.setAttribute (hideInfoAttribute, windowState.hideInfo ? "1" : "0");
    root.setAttribute (showWaveformsAttribute, windowState.hideWaveforms ? "0" : "1");
    root.setAttribute (zoomAttribute, (double) windowState.zoom);
    root.setAttribute (nullModeAttribute, "0");
    root.setAttribute (updateSeenAttribute, update.updateSeen);

    // Written only when they differ from a fresh installation's, so that the file of one
    // that never changed them keeps the form earlier versions wrote and read.
    if (! windowState.playFromStart)
        root.setAttribute (playFromStartAttribute, "0");

    if (! update.updateChecksOn)
        root.setAttribute (updateChecksAttribute, "0");

    if (update.lastUpdateCheck != juce::Time())
        root.setAttribute (updateCheckedAttribute, juce::String (update.lastUpdateCheck.toMilliseconds()));

    if (update.lastPublishedVersion.isNotEmpty())
        root.setAttribute (updatePublishedAttribute, update.lastPublishedVersion);

    [[maybe_unused]] const auto written = root.writeTo (file);
}

void QuenlarAudioProcessor::reloadUpdateCheck()
{
    const auto root = readPreferencesElement (getPreferencesFile());

    if (root == nullptr || ! root->hasTagName (rootTag))
        return;

    if (const auto checked = readCheckTime (*root); checked > update.lastUpdateCheck)
    {
        update.lastUpdateCheck = checked;
        update.lastPublishedVersion = root->getStringAttribute (updatePublishedAttribute);
    }
}
