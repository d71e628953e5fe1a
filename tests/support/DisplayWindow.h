#pragma once

#include "kit/VerdelLookAndFeel.h"
#include "tests/support/ControlTestSupport.h"

namespace controltest
{
inline void closeMenus()
{
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages();
}

// A focused top-level window, as menus and bubbles need one.
struct Window
{
    Window()
    {
        component.setLookAndFeel (&lookAndFeel);
        component.setSize (300, 200);
        component.addToDesktop (0);
        component.setVisible (true);
        component.toFront (true);
    }
    ~Window()
    {
        closeMenus();
        component.removeFromDesktop();
        component.setLookAndFeel (nullptr);
    }
    verdel::VerdelLookAndFeel lookAndFeel;
    juce::Component component;
};

// Lines of the form "id:text", "-" for a separator, "text[...]" for a
// sub-menu, "(off)" after a disabled item.
inline juce::String walk (const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add ("-");
        else if (item.subMenu != nullptr)
            lines.add (item.text + "[" + walk (*item.subMenu) + "]");
        else
            lines.add (juce::String (item.itemID) + ":" + item.text + (item.isEnabled ? "" : "(off)") + (item.image != nullptr ? "*" : ""));
    }
    return lines.joinIntoString (" ");
}

} // namespace controltest
