#include "editor/HalcyraPluginWindow.h"

#include "core/HalcyraProcessor.h"
#include "editor/HalcyraEditor.h"

HalcyraPluginWindow::HalcyraPluginWindow (HalcyraProcessor& processorToUse, HalcyraEditor& editorToUse)
    : contourModule (processorToUse, *this),
      vibeModule (processorToUse, *this),
      slapbackModule (processorToUse, *this),
      ambienceModule (processorToUse, *this),
      ensembleModule (processorToUse, *this),
      stereoModule (processorToUse, *this),
      processor (processorToUse),
      editor (editorToUse)
{
    loadingOverlay.setAlwaysOnTop (true);
    indicator.setBufferedToImage (true);
    indicator.setInterceptsMouseClicks (false, false);
    notificationWindow.setAlwaysOnTop (true);
    background.setImagePlacement (juce::RectanglePlacement::centred);
    notificationBadge.setInterceptsMouseClicks (false, false);
    random.setSeedRandomly();

    setSize (designWidth, designHeight);
    setOpaque (true);

    loadAssets();
    buildTopBar();
    buildModulesAndMasterSection();
    buildOptionsMenu();

    linksMenu.setLookAndFeel (processor.lookAndFeel.get());
    optionsMenu.setLookAndFeel (processor.lookAndFeel.get());

    startTimer (refreshTimer, processor.guiRefreshInterval);

    // Always on top, so they cover everything the builders add later.
    for (auto* overlay : std::initializer_list<juce::Component*>{&aboutWindow, &notificationWindow, &loadingOverlay})
    {
        overlay->setAlwaysOnTop (true);
        overlay->setBounds (getLocalBounds());
        addChildComponent (*overlay);
    }

    setLookAndFeel (processor.lookAndFeel.get());
}

HalcyraPluginWindow::~HalcyraPluginWindow()
{
    setLookAndFeel (nullptr);
    linksMenu.setLookAndFeel (nullptr);
    optionsMenu.setLookAndFeel (nullptr);
    juce::PopupMenu::dismissAllActiveMenus();
    openGLContext.detach();
    stopTimer (refreshTimer);
    stopTimer (lockMarkTimer);
}

void HalcyraPluginWindow::loadAssets()
{
}

void HalcyraPluginWindow::buildTopBar()
{
    knobs.clear();
    buttons.clear();
}

void HalcyraPluginWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void HalcyraPluginWindow::mouseDown (const juce::MouseEvent&)
{
}

void HalcyraPluginWindow::mouseUp (const juce::MouseEvent&)
{
}
