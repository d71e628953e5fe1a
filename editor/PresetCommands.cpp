#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"

void HalcyraPluginWindow::selectPreviousPreset() {}
void HalcyraPluginWindow::selectNextPreset() {}
void HalcyraPluginWindow::savePresetAs() {}
void HalcyraPluginWindow::presetFileChosen (const juce::FileChooser&) {}
void HalcyraPluginWindow::confirmDeletePreset() {}
void HalcyraPluginWindow::deletePresetConfirmed (const juce::File&) {}
void HalcyraPluginWindow::copyPresetToClipboard() {}
void HalcyraPluginWindow::pastePresetFromClipboard() {}
