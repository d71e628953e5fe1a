#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace verdel
{
// Supplies the frame a knob paints instead of its value's frame.
struct FrameSource
{
    virtual ~FrameSource() = default;
    virtual float getFrameNumber() const = 0;
};

// The kit's rotary control for one parameter: paints one frame of a strip of
// knob pictures, shows its value in one of four popup styles, offers lock,
// learn and value editing in a context menu, and reports requests only as
// action strings. Every user change of the value (drag, wheel, keys,
// double-click or alt-click reset, typed label text) is written to the bound
// parameter inside one begin/end change gesture. Message thread only.
class VerdelKnob : public juce::Slider, public juce::ActionBroadcaster, public juce::Label::Listener, public juce::MultiTimer
{
public:
    class PopupDisplayComponent;
    class VerdelBubbleKnob;
    class VerdelBubbleEditValueKnob;

    explicit VerdelKnob (const juce::String& name);
    ~VerdelKnob() override;

    void attachToParameter (juce::AudioProcessorParameter* parameterToUse, juce::Image frameImage, int frames, int x, int y);
    void setFrameSequence (juce::Image frameImage, int frames);
    void setBoundsWithValueLabel (int x, int y, int extraWidth, int newLabelX, int newExtraHeight);
    void setParameter (juce::AudioProcessorParameter* parameterToUse);
    double setRangeAndSpan (double start, double end, double interval);
    float getValueForText (const juce::String& text) const;
    void showValue();
    void showName();
    void setLocked (bool shouldBeLocked);

    // Moves the knob to its parameter's value without notification, unless
    // the user holds it; false when there was nothing to move.
    bool followParameter();

    void buildContextMenu();
    void menuItemChosen (int id);
    static void menuItemChosenCallback (int result, VerdelKnob* knob);
    void openEditBubble();

    // The frame painted for the current value.
    int getFrameForValue() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void visibilityChanged() override;
    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;

    juce::String getTextFromValue (double value) override;

    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    void timerCallback (int timerID) override;

    int imageScale = 1;
    int menuTarget = 0;
    bool popupsInParent = true;
    bool mouseIsDown = false;
    bool editValueEnabled = false;
    int editBubbleWidth = -1;
    bool lockEnabled = false;
    bool locked = false;
    juce::ImageComponent lockMark;
    juce::Image lockMarkImage;
    bool randomLockEnabled = false;
    bool randomLocked = false;
    bool midiLearnEnabled = false;
    int midiLearnState = 0;
    int learnedController = -1;
    int frameWidth = 0;
    int frameHeight = 0;
    float halfExtraWidth = 0.0f;
    float labelX = 0.0f;
    float extraHeight = 10.0f;
    bool leftHanded = false;
    juce::Image frameSequence;
    int numFrames = 0;
    int lastFrame = 0;
    double rangeSpan = 1.0;
    int labelEditWidth = 70;
    bool showNameWhenIdle = false;
    juce::PopupMenu contextMenu;
    juce::String knobName;
    juce::Label valueLabel;
    juce::Font valueFont;
    juce::AudioProcessorParameter* parameter = nullptr;
    int popupStyle = 1;
    float popupAlpha = 0.95f;
    int popupDistance = 10;
    int popupArrowLength = 15;
    std::unique_ptr<PopupDisplayComponent> popupDisplay;
    std::unique_ptr<VerdelBubbleKnob> valueBubble;
    std::unique_ptr<VerdelBubbleEditValueKnob> editBubble;
    bool hideBubble = false;
    float bubbleOffsetX = 0.0f;
    float bubbleOffsetY = 0.0f;
    juce::Component* popupParent = nullptr;
    int popupPlacement = 15;
    bool useFrameSource = false;
    FrameSource* frameSource = nullptr;

private:
    void startedDragging() override;
    void stoppedDragging() override;
    void valueChanged() override;

    void beginGesture();
    void endGesture();
    void resetToDefault (const juce::MouseEvent&);
    bool allEnabled() const;
    juce::String currentText();
    void showPopupDisplay();
    void refreshValueBubble();
    void startEditBubbleCloseTimer (int ms);
    void addPopup (juce::Component& popup);
    bool pointerIsOverKnobOrLabel();

    // Gestures opened and not yet closed; the parameter is written only
    // while one is open.
    int gestureDepth = 0;
    // The Slider ran its own press, so drag and release go to it too.
    bool sliderOwnsPress = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VerdelKnob)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VerdelKnob)
};

// The style 1 popup: a speech bubble pointing at the knob; the knob deletes
// it when its timer fires.
class VerdelKnob::PopupDisplayComponent : public juce::BubbleComponent, public juce::Timer
{
public:
    PopupDisplayComponent (VerdelKnob& ownerKnob, float opacity);

    void updatePosition (const juce::String& newText);
    void getContentSize (int& width, int& height) override;
    void paintContent (juce::Graphics&, int width, int height) override;
    void timerCallback() override;

    VerdelKnob& owner;
    juce::Font font;
    juce::String text;
    float alpha;
};

// The style 2 bubble: a rounded box with the value under the knob that fades
// in over 300 ms and out when its timer fires.
class VerdelKnob::VerdelBubbleKnob : public juce::Component, public juce::Timer
{
public:
    VerdelBubbleKnob (VerdelKnob* ownerKnob, float opacity);

    void setText (const juce::String& newText);
    void fadeIn();
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    juce::ComponentAnimator animator;
    VerdelKnob* owner;
    juce::Font font;
    juce::String text;
    float targetAlpha;
};

// A rounded box with a one-line editor in which the user types a value for
// the knob's parameter; Return writes it, Escape and focus loss close it.
class VerdelKnob::VerdelBubbleEditValueKnob : public juce::Component, public juce::Timer, public juce::TextEditor::Listener
{
public:
    VerdelBubbleEditValueKnob (VerdelKnob* ownerKnob, float opacity);
    ~VerdelBubbleEditValueKnob() override;

    void setText (const juce::String& newText);
    void fadeIn();
    void fadeOut();
    void paint (juce::Graphics&) override;
    void timerCallback() override;

    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    VerdelKnob* owner;
    juce::TextEditor editor;
    float targetAlpha;
    juce::ComponentAnimator animator;
};

// Fills and outlines the bubbles' rounded box in the owner's colours.
void paintBubbleBox (juce::Graphics&, const juce::Component& bubble, const juce::Component& owner);
} // namespace verdel
