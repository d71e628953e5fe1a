#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace verdel
{
// The kit's two-image button: a parameter switch that latches on each press
// (writing its parameter inside one change gesture) or a command button that
// shows its down image for 80 ms after release. Both fire on press, switch by
// the wheel, draw a padlock while locked and report menu requests as action
// strings. A switch is on at a parameter value of 0.5 or more, as the audio
// path counts a module on. Message thread only.
class VerdelButton : public juce::ImageButton, public juce::ActionBroadcaster, public juce::Timer
{
public:
    VerdelButton();
    ~VerdelButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    bool keyPressed (const juce::KeyPress&) override;
    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;
    bool hitTest (int x, int y) override;
    void timerCallback() override;

    void attachToParameter (juce::AudioProcessorParameter* parameterToUse, juce::Image normal, juce::Image down, int x, int y);
    void setUpWithoutParameter (juce::Image normal, juce::Image down, int x, int y, juce::Button::Listener* listener);
    void setButtonImages (juce::Image normal, juce::Image down, float opacity);
    void setImageScale (int scale);
    void setLocked (bool shouldBeLocked);
    void parameterValueChanged();
    void addListeners (juce::Button::Listener* buttonListener, juce::ActionListener* actionListener);
    void buildContextMenu();
    void menuItemChosen (int result);
    void releaseMomentary();
    // The image drawn: the down image while toggled on, else the normal one;
    // hovering and pressing alone never change it.
    juce::Image currentImage() const;

    int imageScale = 1;
    int imageWidth = 1;
    int imageHeight = 1;
    bool learnMenuEnabled = false;
    int learnState = 0;
    int learnedController = -1;
    bool momentary = false;
    juce::ImageComponent lockMark;
    juce::Image lockMarkImage;
    juce::PopupMenu contextMenu;
    bool hasParameter = false;
    bool locked = false;
    int menuOnGrandparent = 0;
    bool leftHandedMouse = false;
    juce::AudioProcessorParameter* parameter = nullptr;
    float imageOpacity = 1.0f;

    // The live modifier and mouse-button state; tests replace it.
    std::function<juce::ModifierKeys()> readModifiers = []
    { return juce::ModifierKeys::getCurrentModifiersRealtime(); };

private:
    void clicked() override;
    void writeParameter (float value);

    JUCE_DECLARE_WEAK_REFERENCEABLE (VerdelButton)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerdelButton)
};
} // namespace verdel
