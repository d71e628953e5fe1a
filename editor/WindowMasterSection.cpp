#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"

void HalcyraPluginWindow::buildModulesAndMasterSection()
{
    // Panels in module-code order, each in its own slot for now.
    for (int code = 0; code < 6; ++code)
    {
        auto* panel = getModulePanel (code);
        addAndMakeVisible (*panel);
        panel->targetSlot = panel->currentSlot = code;
        panel->setBounds (slotX[static_cast<size_t> (code)], 45, Module::panelWidth, Module::panelHeight);
    }

    contourModule.buildPanel();
    vibeModule.buildPanel();
    slapbackModule.buildPanel();
    ambienceModule.buildPanel();
    ensembleModule.buildPanel();
    stereoModule.buildPanel();

    addChildComponent (indicator);
    indicator.setAlwaysOnTop (true);
    placeModulesFromProcessorOrder();
}
