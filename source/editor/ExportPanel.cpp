/*
 * Builds the export panel around the processor it exports from; the name field's focus and
 * overlay-painting overrides pass straight to juce::TextEditor.
 */
#include "editor/ExportPanel.h"

ExportPanel::NameField::NameField() {}
void ExportPanel::NameField::focusGained (FocusChangeType cause) { juce::TextEditor::focusGained (cause); }
void ExportPanel::NameField::focusLost (FocusChangeType cause) { juce::TextEditor::focusLost (cause); }
void ExportPanel::NameField::paintOverChildren (juce::Graphics& g) { juce::TextEditor::paintOverChildren (g); }

ExportPanel::ExportPanel (QuenlarAudioProcessor& processorToUse)
    : processor (processorToUse)
{
}

void ExportPanel::paint (juce::Graphics&) {}
void ExportPanel::resized() {}
void ExportPanel::refreshColours() {}
void ExportPanel::chooseFolderAndExport() {}
