#include "editor/QuenlarAudioProcessorEditor.h"

void QuenlarAudioProcessorEditor::addLane (int) {}
void QuenlarAudioProcessorEditor::rebuildLanes (int) {}
int QuenlarAudioProcessorEditor::slotForRow (int row) const { return row; }
