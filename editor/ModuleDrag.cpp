#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"
#include "editor/Module.h"

void Module::mouseDown (const juce::MouseEvent&) {}
void Module::mouseDrag (const juce::MouseEvent&) {}
void Module::mouseUp (const juce::MouseEvent&) {}

int Module::dropSlotFor (int)
{
    return 0;
}

Module* HalcyraPluginWindow::getModulePanel (int moduleCode)
{
    switch (moduleCode)
    {
        case 0:
            return &contourModule;
        case 1:
            return &vibeModule;
        case 2:
            return &slapbackModule;
        case 3:
            return &ambienceModule;
        case 4:
            return &ensembleModule;
        case 5:
            return &stereoModule;
        default:
            return nullptr;
    }
}

void HalcyraPluginWindow::moduleDragged (Module&, bool) {}
void HalcyraPluginWindow::animateModulesToSlots (bool, int) {}
void HalcyraPluginWindow::syncModuleOrderFromProcessor() {}
void HalcyraPluginWindow::placeModulesFromProcessorOrder() {}
