/*
 * Builds the window's shared state and its top bar, and takes both down again. The constructor
 * decodes the icons first, because buildTopBar hands them to the buttons in pairs; the panels,
 * master section and options menu follow, and the overlays are added last. buildTopBar also serves
 * later rebuilds, so it empties the control lists, reuses the member components and replaces only
 * the logo. Presses that no child takes end in mouseDown, which starts the closing timer of open
 * edit bubbles.
 */
#include "editor/HalcyraPluginWindow.h"

#include "core/HalcyraProcessor.h"
#include "editor/HalcyraEditor.h"
#include "kit/SharedData.h"
#include "notifications/NotificationsPopup.h"

#include <BinaryData.h>

namespace
{
struct ImageResource
{
    // Points into the data compiled into the plug-in; nothing here owns or frees it.
    const char* data;
    int size;
};

// The icon pairs in button order, each as normal image then down image. The
// "on" art is the lighter of a pair, so it is the normal image.
const std::array<ImageResource, 16> buttonImageResources{{
    {BinaryData::prev_on_2x_png, BinaryData::prev_on_2x_pngSize},
    {BinaryData::prev_off_2x_png, BinaryData::prev_off_2x_pngSize},
    {BinaryData::next_on_2x_png, BinaryData::next_on_2x_pngSize},
    {BinaryData::next_off_2x_png, BinaryData::next_off_2x_pngSize},
    {BinaryData::save_on_2x_png, BinaryData::save_on_2x_pngSize},
    {BinaryData::save_off_2x_png, BinaryData::save_off_2x_pngSize},
    {BinaryData::delete_on_2x_png, BinaryData::delete_on_2x_pngSize},
    {BinaryData::delete_off_2x_png, BinaryData::delete_off_2x_pngSize},
    {BinaryData::random_on_2x_png, BinaryData::random_on_2x_pngSize},
    {BinaryData::random_off_2x_png, BinaryData::random_off_2x_pngSize},
    {BinaryData::bell_on_2x_png, BinaryData::bell_on_2x_pngSize},
    {BinaryData::bell_off_2x_png, BinaryData::bell_off_2x_pngSize},
    {BinaryData::more_on_2x_png, BinaryData::more_on_2x_pngSize},
    {BinaryData::more_off_2x_png, BinaryData::more_off_2x_pngSize},
    {BinaryData::bypass_on_2x_png, BinaryData::bypass_on_2x_pngSize},
    {BinaryData::bypass_off_2x_png, BinaryData::bypass_off_2x_pngSize},
}};

// First image of each button's pair in `buttonImages`.
enum ImagePair : size_t
{
    // Each value is the index of a normal image, with its down image right after it: savePair is
    // 4, so the save button uses images 4 and 5. The values must follow the order of
    // buttonImageResources; moving a pair there without changing its index here gives buttons the
    // wrong icons.
    prevPair = 0,
    nextPair = 2,
    savePair = 4,
    deletePair = 6,
    randomPair = 8,
    bellPair = 10,
    morePair = 12,
    bypassPair = 14
};

// The icons are drawn at twice their size.
constexpr int iconScale = 2;

constexpr juce::uint32 topBoxFill = 0xff232323;
constexpr juce::uint32 topBoxOutline = 0xff0a0a0b;
constexpr juce::uint32 topBoxLowerOutline = 0xb2333535;
constexpr juce::uint32 textColour = 0xffc1c1c1;

// Closes an open edit-value bubble shortly after a press elsewhere.
constexpr int editBubbleCloseMs = 100;

// The colours are plain fields, so the explicit repaint is what makes a change show when the
// bounds stay the same.
void styleTopBox (verdel::VerdelTopBox& box, juce::Rectangle<int> bounds)
{
    box.setBounds (bounds);
    box.fillColour = juce::Colour (topBoxFill);
    box.outlineColour = juce::Colour (topBoxOutline);
    box.lowerOutlineColour = juce::Colour (topBoxLowerOutline);
    box.repaint();
}
} // namespace

// The panels receive this window while it is still being constructed. The processor and editor
// references are declared after the panels and so are bound later; a panel's constructor must use
// the processor passed to it and not reach for either through the window.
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
    // The frame lies over the panel being dragged, so it must let the mouse through.
    indicator.setInterceptsMouseClicks (false, false);
    notificationWindow.setAlwaysOnTop (true);
    background.setImagePlacement (juce::RectanglePlacement::centred);
    notificationBadge.setInterceptsMouseClicks (false, false);
    // The member starts from the fixed seed 1; without this, each new window would produce the
    // same random sequence.
    random.setSeedRandomly();

    // Comes before the builders, since the background and the overlays take their bounds from the
    // window's size.
    setSize (designWidth, designHeight);
    setOpaque (true);

    loadAssets();
    buildTopBar();
    buildModulesAndMasterSection();
    buildOptionsMenu();

    // Popup menus are not child components, so they don't inherit the window's look and feel and
    // need it set separately.
    linksMenu.setLookAndFeel (processor.lookAndFeel.get());
    optionsMenu.setLookAndFeel (processor.lookAndFeel.get());

    // JUCE timers fire from the message loop, so the first refresh can't arrive before this
    // constructor has returned.
    startTimer (refreshTimer, SessionState::guiRefreshInterval);

    // Always on top, so they cover everything the builders add later.
    for (auto* overlay : std::initializer_list<juce::Component*>{&aboutWindow, &notificationWindow, &loadingOverlay})
    {
        overlay->setAlwaysOnTop (true);
        overlay->setBounds (getLocalBounds());
        // Added without being made visible; each overlay stays hidden until something shows it.
        addChildComponent (*overlay);
    }

    setLookAndFeel (processor.lookAndFeel.get());
}

HalcyraPluginWindow::~HalcyraPluginWindow()
{
    // The look and feel belongs to the processor, so the window and its menus let go of it before
    // they are destroyed.
    setLookAndFeel (nullptr);
    linksMenu.setLookAndFeel (nullptr);
    optionsMenu.setLookAndFeel (nullptr);
    // Menu items can hold callbacks that capture this window, so open menus are closed while it
    // still exists.
    juce::PopupMenu::dismissAllActiveMenus();
    // Ends the rendering of this component tree before its members are destroyed. Detaching a
    // context that was never attached does nothing.
    openGLContext.detach();
    stopTimer (refreshTimer);
    stopTimer (lockMarkTimer);
}

void HalcyraPluginWindow::loadAssets()
{
    // A resource that does not decode leaves an empty image: its button
    // draws nothing and still works.
    for (size_t i = 0; i < buttonImages.size(); ++i)
    {
        const auto& resource = buttonImageResources[i];

        // With 16 images, 0 to 7 (previous, next, save, delete) are decoded afresh for this
        // window, while 8 to 15 (randomizer, bell, options, bypass) come from JUCE's image cache.
        // Cached images can share their pixels with another open window, so they must not be drawn
        // into.
        if (i < buttonImages.size() / 2)
        {
            // The false keeps the stream from copying the bytes, which stay valid for as long as
            // the plug-in is loaded.
            juce::MemoryInputStream stream (resource.data, static_cast<size_t> (resource.size), false);
            buttonImages[i] = juce::ImageFileFormat::loadFrom (stream);
        }
        else
        {
            buttonImages[i] = juce::ImageCache::getFromMemory (resource.data, resource.size);
        }
    }
}

void HalcyraPluginWindow::buildTopBar()
{
    // Runs again after every graphics refresh: each step leaves one of
    // everything and shows components already shown where they stand.
    knobs.clear();
    // Drops pointers only, as the buttons are members. The bypass button is added again below and
    // would otherwise be listed twice after a rebuild.
    buttons.clear();

    addAndMakeVisible (background);
    background.toBack();
    // With no shared data the image is empty and the flat colour from paint shows instead.
    background.setImage (processor.sharedData != nullptr ? processor.sharedData->background : juce::Image());
    background.setBounds (getLocalBounds());
    background.setInterceptsMouseClicks (false, false);

    // Assigning the new drawable destroys the previous one, which takes itself out of the window,
    // so a rebuild never leaves two logos.
    logo = juce::Drawable::createFromImageData (BinaryData::brindlemaxlogo_svg, static_cast<size_t> (BinaryData::brindlemaxlogo_svgSize));
    if (logo != nullptr)
    {
        // Right above the background, where the first build put it.
        addAndMakeVisible (*logo, getIndexOfChildComponent (&background) + 1);
        logo->setTransformToFit ({7.0f, 5.0f, 35.0f, 35.0f}, juce::RectanglePlacement (juce::RectanglePlacement::centred));
        logo->replaceColour (juce::Colours::black, juce::Colour (textColour));
    }

    addAndMakeVisible (pluginNameLabel);
    pluginNameLabel.setName ("pluginName");
    pluginNameLabel.setBounds (39, 0, 150, 46);
    pluginNameLabel.setJustificationType (juce::Justification::centredLeft);
    pluginNameLabel.setInterceptsMouseClicks (false, false);
    pluginNameLabel.setText (juce::String (identity::productName).toUpperCase(), juce::dontSendNotification);
    pluginNameLabel.setColour (juce::Label::textColourId, juce::Colour (textColour));

    // No images: an invisible hot area over the logo and the name.
    addAndMakeVisible (logoButton);
    logoButton.setBounds (0, 0, 150, 46);
    logoButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logoButton.onClick = [this]
    { showLinksMenu(); };

    addAndMakeVisible (presetBoxFrame);
    styleTopBox (presetBoxFrame, {299, 9, 322, 29});

    // Sets up a button that has no parameter. Both the images and onClick are replaced, not added
    // to, so running it again leaves one handler per button.
    const auto setUpCommand = [this] (verdel::VerdelButton& button, ImagePair pair, int x, int y, const char* title, std::function<void()> onClick)
    {
        addAndMakeVisible (button);
        button.setUpWithoutParameter (buttonImages[pair], buttonImages[pair + 1], x, y, this);
        button.setImageScale (iconScale);
        button.setTitle (title);
        button.onClick = std::move (onClick);
    };

    setUpCommand (prevButton, prevPair, 301, 10, "Prev Preset", [this]
                  { selectPreviousPreset(); });
    setUpCommand (nextButton, nextPair, 301, 24, "Next Preset", [this]
                  { selectNextPreset(); });

    addAndMakeVisible (presetBox);
    // Placed from the next button's right edge, so the box and the three buttons after it shift
    // together if that button's width changes.
    presetBox.setBounds (nextButton.getRight(), 10, 202, 25);
    presetBox.addChangeListener (this); // a listener list: added once however often
    presetBox.setCurrentPreset (processor.session.currentPresetPath(), false, false);
    presetBox.setTitle ("Preset Box");
    presetBox.setLookAndFeel (processor.lookAndFeel.get());

    // The three buttons stand 32 apart, counted from the preset box's right edge: r + 1, r + 33
    // and r + 65.
    const auto r = presetBox.getRight();
    setUpCommand (saveButton, savePair, r + 1, 10, "Save Preset", [this]
                  { savePresetAs(); });
    setUpCommand (deleteButton, deletePair, r + 33, 10, "Delete Preset", [this]
                  { confirmDeletePreset(); });
    setUpCommand (randomizerButton, randomPair, r + 65, 10, "Randomizer", [this]
                  { randomizeParameters(); });

    addAndMakeVisible (rightBoxFrame);
    styleTopBox (rightBoxFrame, {800, 9, 92, 29});

    setUpCommand (notificationsButton, bellPair, 805, 13, "Notifications", [this]
                  { showNotifications(); });
    notificationsButton.setClickingTogglesState (true);

    // The badge and the popup's anchor follow the bell: with the button at 805, 13 the badge
    // starts at 817, 10 and the anchor is at 824, 16.
    const auto n = notificationsButton.getPosition();
    addAndMakeVisible (notificationBadge);
    notificationBadge.setBounds (n.x + 12, n.y - 3, 10, 20);
    notificationBadge.setAmount (verdel::shownNewsCount (processor.notifications));
    notificationWindow.setAnchor (n.x + 19, n.y + 3);

    setUpCommand (optionsButton, morePair, 835, 13, "Options", [this]
                  { showOptionsMenu(); });

    // Bound to Master Bypass so it switches and follows it, but outside
    // every lock: no lock menu, no mark, never randomized.
    buttons.add (&bypassButton);
    addAndMakeVisible (bypassButton);
    bypassButton.attachToParameter (processor.parameters[ParameterIndex::masterBypass], buttonImages[bypassPair],
                                    buttonImages[bypassPair + 1], 865, 13);
    bypassButton.addListeners (this, nullptr);
    bypassButton.hasParameter = false;
    bypassButton.locked = true;
    bypassButton.setImageScale (iconScale);
    bypassButton.lockMark.setVisible (false);
    bypassButton.setTitle ("Bypass");

    // Filled with the maker's links when the menu is shown.
    linksMenu.clear();

    // During construction the overlays are not yet children of the window, as the constructor adds
    // them after all builders. The call is there for the rebuilds.
    raiseOverlays();
}

void HalcyraPluginWindow::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void HalcyraPluginWindow::mouseDown (const juce::MouseEvent&)
{
    // Walks the window's own knobs only; the panels keep separate lists. A knob without an open
    // bubble has a null editBubble and is passed over.
    for (auto* knob : knobs)
        if (knob->editBubble != nullptr)
            knob->editBubble->startTimer (editBubbleCloseMs);
}

void HalcyraPluginWindow::mouseUp (const juce::MouseEvent&)
{
}
