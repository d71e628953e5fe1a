#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace verdel
{
// A left-handed user's right button does what the left one does, and the
// other way round; every other modifier stays as it is.
inline juce::ModifierKeys swapMouseButtons (juce::ModifierKeys mods) noexcept
{
    const auto left = mods.isLeftButtonDown();
    const auto right = mods.isRightButtonDown();
    auto flags = mods.getRawFlags() & ~(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::rightButtonModifier);
    if (left)
        flags |= juce::ModifierKeys::rightButtonModifier;
    if (right)
        flags |= juce::ModifierKeys::leftButtonModifier;
    return juce::ModifierKeys (flags);
}
} // namespace verdel
