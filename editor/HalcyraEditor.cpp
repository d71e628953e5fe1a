#include "editor/HalcyraEditor.h"

#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"

#include <cstdlib>

namespace
{
constexpr double designWidth = HalcyraPluginWindow::designWidth;
constexpr double designHeight = HalcyraPluginWindow::designHeight;

int scaledSize (double size, double scale)
{
    // Truncated, as the stored scale was derived from a truncated width.
    return static_cast<int> (size * scale);
}

// The size the corner gives for a width: the width within the limits and
// the height that keeps the aspect.
juce::Rectangle<int> sizeForWidth (const juce::ComponentBoundsConstrainer& constrainer, int width)
{
    const auto w = juce::jlimit (constrainer.getMinimumWidth(), constrainer.getMaximumWidth(), width);
    const auto h = juce::roundToInt (w / constrainer.getFixedAspectRatio());
    return {w, juce::jlimit (constrainer.getMinimumHeight(), constrainer.getMaximumHeight(), h)};
}

// Within a point of the aspect counts as on it: the stored scale's
// truncated size and a host's rounding both land there.
bool keepsTheAspect (juce::Rectangle<int> size, juce::Rectangle<int> wanted)
{
    return size.getWidth() == wanted.getWidth() && std::abs (size.getHeight() - wanted.getHeight()) <= 1;
}
} // namespace

HalcyraEditor::HalcyraEditor (HalcyraProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      halcyraProcessor (owner)
{
    setLookAndFeel (owner.lookAndFeel.get());
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    getConstrainer()->setFixedAspectRatio (designWidth / designHeight);

    const auto scale = owner.session.windowScale();
    setSize (scaledSize (designWidth, scale), scaledSize (designHeight, scale));
    setOpaque (true);

    window = std::make_unique<HalcyraPluginWindow> (owner, *this);
    addAndMakeVisible (*window);
    resized();

    if (resizableCorner != nullptr)
        resizableCorner->addMouseListener (this, true);
    window->addMouseListener (this, true);
}

HalcyraEditor::~HalcyraEditor()
{
    setLookAndFeel (nullptr);
    stopTimer();
    window.reset();
}

void HalcyraEditor::resized()
{
    if (window == nullptr)
        return;

    const auto scale = juce::jlimit (0.5, 2.0, getWidth() / designWidth);
    halcyraProcessor.session.setWindowScale (scale);

    window->setTransform (juce::AffineTransform::scale (static_cast<float> (scale)));
    window->setBounds (0, 0, window->getWidth(), window->getHeight());

    // A host that sizes the editor itself (a VST2 host resizing its window)
    // bypasses the constrainer. Corrected after the host's call returns, so
    // the wrapper reports the corrected size back to the host.
    if (auto* limits = getConstrainer(); limits != nullptr && !keepsTheAspect (getLocalBounds(), sizeForWidth (*limits, getWidth())))
    {
        juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<HalcyraEditor> (this)]
                                         {
                                             if (safe == nullptr)
                                                 return;
                                             const auto wanted = sizeForWidth (*safe->getConstrainer(), safe->getWidth());
                                             if (!keepsTheAspect (safe->getLocalBounds(), wanted))
                                                 safe->setSize (wanted.getWidth(), wanted.getHeight()); });
    }

    // Not restarted while running, so a long resize still saves every
    // 1.5 s and once after the last change.
    if (!isTimerRunning())
        startTimer (saveDelayMs);
}

void HalcyraEditor::mouseDown (const juce::MouseEvent& event)
{
    if (resizableCorner != nullptr && event.eventComponent == resizableCorner.get() && event.getNumberOfClicks() > 1)
        startTimer (resetDelayMs);
}

void HalcyraEditor::timerCallback()
{
    if (getTimerInterval() == resetDelayMs)
    {
        halcyraProcessor.session.setWindowScale (1.0);
        setSize (scaledSize (designWidth, 1.0), scaledSize (designHeight, 1.0));
        repaint();

        if (window != nullptr)
            window->repaint();
    }

    halcyraProcessor.saveSettings();
    stopTimer();
}

void HalcyraEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (HalcyraPluginWindow::backgroundColour));
}
