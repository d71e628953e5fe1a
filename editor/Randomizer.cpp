#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"

void HalcyraPluginWindow::randomizeParameters() {}
