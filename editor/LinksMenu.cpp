#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"

void HalcyraPluginWindow::showLinksMenu() {}
void HalcyraPluginWindow::openOnlineManual() {}
void HalcyraPluginWindow::showAboutWindow() {}
