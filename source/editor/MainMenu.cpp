#include "editor/QuenlarAudioProcessorEditor.h"

void QuenlarAudioProcessorEditor::showMainMenu() {}
void QuenlarAudioProcessorEditor::handleMainMenuResult (int) {}
void QuenlarAudioProcessorEditor::resetEverything() {}
void QuenlarAudioProcessorEditor::setWindowZoom (float) {}
