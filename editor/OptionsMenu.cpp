#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"

void HalcyraPluginWindow::buildOptionsMenu() {}
void HalcyraPluginWindow::showOptionsMenu() {}
void HalcyraPluginWindow::toggleSoftClip() {}
void HalcyraPluginWindow::toggleSwapModules() {}
void HalcyraPluginWindow::toggleStereoCorrelation() {}
void HalcyraPluginWindow::toggleNotifications() {}
void HalcyraPluginWindow::toggleSwapMouseButtons() {}
void HalcyraPluginWindow::toggleGuiAcceleration() {}
void HalcyraPluginWindow::setBrightness (float) {}
void HalcyraPluginWindow::setContrast (float) {}
void HalcyraPluginWindow::resetGraphicsControls() {}
void HalcyraPluginWindow::setWindowScale (double) {}
