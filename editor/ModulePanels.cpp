#include "editor/Module.h"

#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"

void ContourModule::buildPanel() {}
void VibeModule::buildPanel() {}
void SlapbackModule::buildPanel() {}
void SlapbackModule::onSpreadLabelClicked (float) {}
void AmbienceModule::buildPanel() {}
void EnsembleModule::buildPanel() {}
void StereoModule::buildPanel() {}
