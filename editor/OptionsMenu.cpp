/*
 * Builds the options menu afresh for each opening and carries out what the user picks. Ticks come
 * from the processor's flags, its session and the global settings file; the item actions run
 * later, after showMenuAsync has returned, and call the toggle and set methods below. Those change
 * the live state and store it, either through the processor's saveSettings or, for the switches
 * shared between instances, by loading, changing and saving the global settings. Where open
 * controls hold a state of their own, the method updates them too.
 */
#include "core/HalcyraProcessor.h"
#include "editor/HalcyraEditor.h"
#include "editor/HalcyraPluginWindow.h"

#include <array>

namespace
{
// Company-wide keys; the product keys are written by saveSettings.
constexpr char notificationsKey[] = "BX-pn1";
constexpr char leftHandedMouseKey[] = "BX-LHMouse";
// Stored as 0 or 1 with setGlobalInt and read back with getGlobalBool.
constexpr char accelerateGuiKey[] = "BX-AccelerateGUI";

// Nothing derives the label from the value, so the two must be changed together: "+15%" goes with
// 0.15f.
struct GraphicsStep
{
    const char* label;
    float value;
};

// The brightness and the contrast sub-menus offer the same steps; a stored
// value is ticked only when it is exactly one of these floats.
constexpr std::array<GraphicsStep, 13> graphicsSteps{{{"-30%", -0.3f},
                                                      {"-25%", -0.25f},
                                                      {"-20%", -0.2f},
                                                      {"-15%", -0.15f},
                                                      {"-10%", -0.1f},
                                                      {"-5%", -0.05f},
                                                      {"0%", 0.0f},
                                                      {"+5%", 0.05f},
                                                      {"+10%", 0.1f},
                                                      {"+15%", 0.15f},
                                                      {"+20%", 0.2f},
                                                      {"+25%", 0.25f},
                                                      {"+30%", 0.3f}}};

// A free resize leaves any scale from 0.5 to 2, so each size owns a range.
bool isSmallScale (double s)
{
    // The upper end is excluded so that the ranges never overlap: 0.98 is Small, 0.99 is already
    // Standard. Below 0.5 no size is ticked.
    return s >= 0.5 && s < 0.99;
}

bool isStandardScale (double s)
{
    return s >= 0.99 && s <= 1.01;
}

bool isBigScale (double s)
{
    // Covers far more than the 1.25 that the Big item sets: a window dragged to 1.6 ticks Big as
    // well, and picking the item then shrinks it to 1.25.
    return s > 1.01 && s <= 2.0;
}

// JUCE runs an item's action only when its id is not 0; the ids mean
// nothing else, as the menu has no result callback.
class ItemIds
{
public:
    // Increments before returning, so the first id is 1 and 0 is not handed out.
    int next() noexcept { return ++last; }

private:
    int last = 0;
};

void addItem (juce::PopupMenu& menu, ItemIds& ids, const juce::String& text, bool ticked, std::function<void()> action)
{
    juce::PopupMenu::Item item (text);
    item.itemID = ids.next();
    item.isEnabled = true;
    item.isTicked = ticked;
    item.action = std::move (action);
    menu.addItem (std::move (item));
}

// Climbs until a component has no parent; one without a parent is returned itself.
juce::Component& topLevelOf (juce::Component& component)
{
    auto* top = &component;
    while (auto* parent = top->getParentComponent())
        top = parent;
    return *top;
}
} // namespace

void HalcyraPluginWindow::buildOptionsMenu()
{
    // One counter serves the main menu and its sub-menus, so ids stay unique across the whole
    // tree.
    ItemIds ids;
    // The menu is a member and keeps its items between openings; without this they would pile up.
    optionsMenu.clear();

    addItem (optionsMenu, ids, "Soft Clip", processor.limiting.load(), [this]
             { toggleSoftClip(); });
    addItem (optionsMenu, ids, "Swap Modules", processor.session.allowModulesToMove(), [this]
             { toggleSwapModules(); });
    addItem (optionsMenu, ids, "Stereo Correlation", processor.stereoCorrelation.load(), [this]
             { toggleStereoCorrelation(); });
    optionsMenu.addSeparator();

    juce::PopupMenu clipboardMenu;
    addItem (clipboardMenu, ids, "Copy to Clipboard", false, [this]
             { copyPresetToClipboard(); });
    addItem (clipboardMenu, ids, "Paste from Clipboard", false, [this]
             { pastePresetFromClipboard(); });
    // addSubMenu takes the menu by value, so a sub-menu has to be filled before it is added.
    optionsMenu.addSubMenu ("Preset Copy/Paste", clipboardMenu);
    optionsMenu.addSeparator();

    // Another instance may have changed the company-wide switches.
    settings.loadGlobalSettings();
    // Kept in a member because toggleNotifications later inverts this tick, not the stored value.
    // Without a stored key the switch counts as on.
    notificationsTicked = settings.getGlobalBool (notificationsKey, true);
    addItem (optionsMenu, ids, "Notifications", notificationsTicked, [this]
             { toggleNotifications(); });
    addItem (optionsMenu, ids, "Swap Mouse Buttons", processor.session.leftHandedMouse(), [this]
             { toggleSwapMouseButtons(); });
    optionsMenu.addSeparator();

    // The stored value replaces the session's before the tick is read, so a choice made in another
    // instance shows here and toggleGuiAcceleration starts from it.
    processor.session.setAccelerateGui (settings.getGlobalBool (accelerateGuiKey, false));
    addItem (optionsMenu, ids, "GUI Acceleration", processor.session.accelerateGui(), [this]
             { toggleGuiAcceleration(); });

    const auto brightness = processor.session.brightness();
    const auto contrast = processor.session.contrast();
    juce::PopupMenu brightnessMenu, contrastMenu;
    for (const auto& step : graphicsSteps)
    {
        // Copied so that the actions own their float and do not depend on the loop variable. The
        // steps all differ, so at most one per sub-menu is ticked; a stored 0.12 ticks none.
        const auto value = step.value;
        addItem (brightnessMenu, ids, step.label, brightness == value, [this, value]
                 { setBrightness (value); });
        addItem (contrastMenu, ids, step.label, contrast == value, [this, value]
                 { setContrast (value); });
    }

    juce::PopupMenu graphicsMenu;
    graphicsMenu.addSubMenu ("Brightness", brightnessMenu);
    graphicsMenu.addSubMenu ("Contrast", contrastMenu);
    graphicsMenu.addSeparator();
    addItem (graphicsMenu, ids, "Reset", false, [this]
             { resetGraphicsControls(); });
    optionsMenu.addSubMenu ("Graphics Controls", graphicsMenu);

    const auto scale = processor.session.windowScale();
    juce::PopupMenu sizeMenu;
    addItem (sizeMenu, ids, "Small", isSmallScale (scale), [this]
             { setWindowScale (0.75); });
    addItem (sizeMenu, ids, "Standard", isStandardScale (scale), [this]
             { setWindowScale (1.0); });
    addItem (sizeMenu, ids, "Big", isBigScale (scale), [this]
             { setWindowScale (1.25); });
    optionsMenu.addSubMenu ("Window Size", sizeMenu);
    optionsMenu.addSeparator();

    addItem (optionsMenu, ids, "Online Manual", false, [this]
             { openOnlineManual(); });
    addItem (optionsMenu, ids, "About", false, [this]
             { showAboutWindow(); });
}

void HalcyraPluginWindow::showOptionsMenu()
{
    // Rebuilt at each opening, since ticks are fixed when an item is made.
    buildOptionsMenu();
    // The top bar's menus share one item height.
    optionsMenu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton).withStandardItemHeight (24));
}

void HalcyraPluginWindow::toggleSoftClip()
{
    processor.limiting = !processor.limiting.load();
    processor.saveSettings();
}

void HalcyraPluginWindow::toggleSwapModules()
{
    // Changes the session flag only; the panels' movingDisabled is not set from here.
    processor.session.setAllowModulesToMove (!processor.session.allowModulesToMove());
    processor.saveSettings();
}

void HalcyraPluginWindow::toggleStereoCorrelation()
{
    // Read once, so that the flag, the bar and the caption all get the same state.
    const auto on = !processor.stereoCorrelation.load();
    processor.stereoCorrelation = on;
    correlationBar.setVisible (on);
    if (correlationCaption != nullptr)
        correlationCaption->setVisible (on);
    processor.saveSettings();
}

void HalcyraPluginWindow::toggleNotifications()
{
    // The inverse of the tick the user saw, whatever the file says now. A
    // running news worker is left alone; the switch counts from its next start.
    settings.loadGlobalSettings();
    settings.setGlobalInt (notificationsKey, notificationsTicked ? 0 : 1);
    settings.saveGlobalSettings();
}

void HalcyraPluginWindow::toggleSwapMouseButtons()
{
    // Loaded again because another instance may have written the global settings while the menu
    // was open; the change then goes on top of the current ones.
    settings.loadGlobalSettings();
    const auto leftHandedMouse = !processor.session.leftHandedMouse();
    processor.session.setLeftHandedMouse (leftHandedMouse);
    settings.setGlobalInt (leftHandedMouseKey, leftHandedMouse ? 1 : 0);
    settings.saveGlobalSettings();

    // Knobs and buttons hold their own copy of the flag, so the open editor follows only if each
    // one is set.
    for (auto* knob : allKnobs())
        knob->leftHanded = leftHandedMouse;
    for (auto* button : allButtons())
        button->leftHandedMouse = leftHandedMouse;
}

void HalcyraPluginWindow::toggleGuiAcceleration()
{
    const auto accelerateGui = !processor.session.accelerateGui();
    processor.session.setAccelerateGui (accelerateGui);
    settings.loadGlobalSettings();
    settings.setGlobalInt (accelerateGuiKey, accelerateGui ? 1 : 0);
    settings.saveGlobalSettings();

    // Takes effect at once. The context is attached to the topmost parent, since it renders that
    // component together with its children.
    if (accelerateGui)
        openGLContext.attachTo (topLevelOf (*this));
    else
        openGLContext.detach();
}

void HalcyraPluginWindow::setBrightness (float value)
{
    // Set before the two calls below, as neither is passed the value.
    processor.session.setBrightness (value);
    processor.saveSettings (HalcyraProcessor::chosenBrightness);
    refreshGraphics();
}

void HalcyraPluginWindow::setContrast (float value)
{
    processor.session.setContrast (value);
    processor.saveSettings (HalcyraProcessor::chosenContrast);
    refreshGraphics();
}

void HalcyraPluginWindow::resetGraphicsControls()
{
    processor.session.setBrightness (0.0f);
    processor.session.setContrast (0.0f);
    // Both flags go into one call, so a reset costs one save and one refresh; setBrightness and
    // setContrast in turn would need two of each.
    processor.saveSettings (HalcyraProcessor::chosenBrightness | HalcyraProcessor::chosenContrast);
    refreshGraphics();
}

void HalcyraPluginWindow::setWindowScale (double scale)
{
    // Still needed although resized derives the scale again: setSize does not call resized when
    // the size stays the same, and then this value stands.
    processor.session.setWindowScale (scale);
    // Truncated, like every size derived from a scale; the editor's resized
    // takes the scale back from the new width.
    editor.setSize (static_cast<int> (designWidth * scale), static_cast<int> (designHeight * scale));
    // Saved after setSize, so that the scale taken back from the truncated width is in place
    // first. A width of 600.75, for example, becomes 600, which gives a scale slightly under the
    // one asked for.
    processor.saveSettings (HalcyraProcessor::chosenWindowScale);
}
