#pragma once

#include "editor/AboutWindow.h"
#include "editor/CorrelationBarComponent.h"
#include "editor/Indicator.h"
#include "editor/Module.h"
#include "editor/PresetMessageBox.h"
#include "editor/PresetSaveDialog.h"
#include "kit/ComboboxSubmenu.h"
#include "kit/LoadingOverlay.h"
#include "kit/RoundedBoxes.h"
#include "kit/VerdelButton.h"
#include "kit/VerdelKnob.h"
#include "notifications/NotificationWindow.h"
#include "notifications/VerdelTopNotificationAmount.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include <array>
#include <functional>
#include <memory>

class HalcyraEditor;
class HalcyraProcessor;

// The editor's one content component, always 900 x 445 in its own
// coordinates (the editor scales it by a transform). It owns the top bar,
// the six module panels, the master section, the drag frame and the three
// overlays, and keeps them in step with the processor. Message thread only.
class HalcyraPluginWindow final : public juce::Component,
                                  public juce::Slider::Listener,
                                  public juce::ChangeListener,
                                  public juce::Button::Listener,
                                  public juce::ActionListener,
                                  public juce::MultiTimer,
                                  public juce::OpenGLRenderer
{
public:
    static constexpr int designWidth = 900;
    static constexpr int designHeight = 445;
    static constexpr juce::uint32 backgroundColour = 0xff2c2c2d;

    // Timer ids.
    static constexpr int refreshTimer = 0;
    static constexpr int lockMarkTimer = 1;

    HalcyraPluginWindow (HalcyraProcessor& processorToUse, HalcyraEditor& editorToUse);
    ~HalcyraPluginWindow() override;

    // Construction and the top bar.
    void loadAssets();
    void buildTopBar();
    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // Panels and master section.
    void buildModulesAndMasterSection();
    // Puts the About box, the notifications popup and the loading overlay
    // back above the other always-on-top children (lock marks, drag frame).
    void raiseOverlays();

    // Refresh, listeners and locks.
    void timerCallback (int timerID) override;
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void actionListenerCallback (const juce::String& message) override;
    void rebuildLockedParameterList();
    void refreshGraphics();
    // Every control list in control-list order: the window's knobs and
    // buttons, then each panel's knobs and switches in module-code order.
    juce::Array<verdel::VerdelKnob*> allKnobs() const;
    juce::Array<verdel::VerdelButton*> allButtons() const;
    // Calls one of the two for every control, in control-list order.
    void forEachControl (const std::function<void (verdel::VerdelKnob&)>& onKnob,
                         const std::function<void (verdel::VerdelButton&)>& onButton) const;

    // Module order and dragging.
    Module* getModulePanel (int moduleCode);
    void moduleDragged (Module& panel, bool commit);
    void animateModulesToSlots (bool commit, int durationMs);
    void syncModuleOrderFromProcessor();
    void placeModulesFromProcessorOrder();

    // Preset commands.
    void selectPreviousPreset();
    void selectNextPreset();
    void savePresetAs();
    // The file the save dialog starts on.
    juce::File presetSaveProposal() const;
    void presetFileChosen (const juce::FileChooser& chooser);
    // The rest of a save once a file is named: the extension added when
    // missing, a second overwrite question when that name is taken, the write.
    void savePresetToFile (const juce::File& chosen);
    void confirmDeletePreset();
    void deletePresetConfirmed (const juce::File& presetFile);
    void copyPresetToClipboard();
    void pastePresetFromClipboard();

    // Options menu.
    void buildOptionsMenu();
    void showOptionsMenu();
    void toggleSoftClip();
    void toggleSwapModules();
    void toggleStereoCorrelation();
    void toggleNotifications();
    void toggleSwapMouseButtons();
    void toggleGuiAcceleration();
    void setBrightness (float value);
    void setContrast (float value);
    void resetGraphicsControls();
    void setWindowScale (double scale);

    // Randomizer, links, About, notifications.
    void randomizeParameters();
    void showLinksMenu();
    // Clears and fills linksMenu; the last step of buildTopBar.
    void fillLinksMenu();
    void openOnlineManual();
    void showAboutWindow();
    void showNotifications();

    // The context only paints the components.
    void newOpenGLContextCreated() override {}
    void renderOpenGL() override {}
    void openGLContextClosing() override {}

    juce::PopupMenu linksMenu;
    juce::PopupMenu optionsMenu;
    // The Notifications tick of the menu last built; its item writes the inverse.
    bool notificationsTicked = true;
    verdel::LoadingOverlay loadingOverlay;
    ContourModule contourModule;
    VibeModule vibeModule;
    SlapbackModule slapbackModule;
    AmbienceModule ambienceModule;
    EnsembleModule ensembleModule;
    StereoModule stereoModule;
    Indicator indicator;
    std::array<int, 7> slotX{31, 151, 271, 391, 511, 631, 751};
    std::array<int, 6> panelOrder{0, 1, 2, 3, 4, 5};
    AboutWindow aboutWindow;
    verdel::NotificationWindow notificationWindow;
    juce::ImageComponent background;
    std::array<juce::Image, 16> buttonImages;
    juce::Label pluginNameLabel;
    std::unique_ptr<juce::Drawable> logo;
    verdel::VerdelTopBox presetBoxFrame;
    verdel::VerdelTopBox rightBoxFrame;
    verdel::VerdelTopNotificationAmount notificationBadge{1, 0, juce::Colour (0xffe74f47), juce::Colour (0xfff2f2f2)};
    verdel::ComboboxSubmenu presetBox;
    verdel::VerdelButton logoButton, prevButton, nextButton, saveButton, deleteButton, randomizerButton,
        notificationsButton, optionsButton, bypassButton;
    juce::Array<verdel::VerdelKnob*> knobs;
    verdel::VerdelKnob gainKnob{"GAIN"};
    verdel::VerdelKnob mixKnob{"MIX"};
    juce::Array<verdel::VerdelButton*> buttons;

    struct MasterLabels
    {
        juce::OwnedArray<juce::Label> titles, captions, switchLabels, scaleLabels;
    };

    MasterLabels masterLabels;
    juce::Label* correlationCaption = nullptr;
    CorrelationBarComponent correlationBar;
    juce::Random random{1};
    verdel::PluginSettings settings;
    HalcyraProcessor& processor;
    HalcyraEditor& editor;
    std::unique_ptr<juce::FileChooser> saveChooser;
    std::unique_ptr<PresetSaveDialog> saveDialog;
    // The message box shown last; a new one replaces it unanswered.
    std::unique_ptr<PresetMessageBox> presetMessageBox;
    // Shows the preset commands' message boxes without a modal state; the
    // callback gets the box's result (with two buttons 1 for the first, 0 for
    // the second or a dismissal). Tests put in their own.
    std::function<void (const juce::MessageBoxOptions&, std::function<void (int)>)> showPresetMessage =
        [this] (const juce::MessageBoxOptions& options, std::function<void (int)> callback)
    { presetMessageBox = std::make_unique<PresetMessageBox> (options, std::move (callback)); };
    juce::OpenGLContext openGLContext;

    // Hands an address to the default browser; tests replace it. Only the
    // identity's link constants are passed to it.
    std::function<void (const juce::URL&)> launchLink = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };

private:
    bool writePresetFile (const juce::File& file);
    void showSaveProblem (const juce::String& message);

    // Graphics refreshes asked for and not yet completed.
    int pendingGraphicsRefreshes = 0;

    // Lets a graphics-refresh completion that arrives after the window is
    // gone find nothing to rebuild.
    JUCE_DECLARE_WEAK_REFERENCEABLE (HalcyraPluginWindow)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraPluginWindow)
};
