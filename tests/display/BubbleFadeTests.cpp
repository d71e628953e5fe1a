/*
 * Shows a bubble in a real desktop window, fades it out and dispatches the message queue by hand
 * until the animation ends.
 */
#include "kit/VerdelBubble.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace juce
{
// Declared here because the JUCE headers do not offer it; the signature must match JUCE's
// definition to link.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
// On a showing window a press hides the bubble at once while a fading copy
// runs its course.
TEST (BubbleOnScreen, PressHidesItAndAFadingCopyVanishes)
{
    juce::Component window;
    window.setSize (300, 200);
    window.addToDesktop (0);
    window.setVisible (true);

    verdel::VerdelBubble bubble (0.99f);
    window.addAndMakeVisible (bubble);
    bubble.setBounds (20, 20, 101, 31);
    bubble.setAlpha (1.0f);
    ASSERT_TRUE (bubble.isShowing());

    bubble.fadeOut();
    EXPECT_FALSE (bubble.isVisible());
    EXPECT_TRUE (bubble.animator.isAnimating()) << "the proxy carries the fade";

    // The animation advances on timer messages, so waiting without dispatching would not finish
    // it. The deadline keeps a stuck fade from hanging the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
    while (bubble.animator.isAnimating() && std::chrono::steady_clock::now() < deadline)
        if (!juce::dispatchNextMessageOnSystemQueue (true))
            std::this_thread::sleep_for (std::chrono::milliseconds (5));

    EXPECT_FALSE (bubble.animator.isAnimating());
    window.removeFromDesktop();
}
} // namespace
