/*
 * Fills a GuiLink with callbacks that fetch the shared store, retint it and create the look and
 * feel.
 */
#include "kit/KitLink.h"

#include "kit/SharedData.h"
#include "kit/VerdelLookAndFeel.h"

namespace verdel
{
GuiLink kitGuiLink()
{
    GuiLink link;
    link.acquireSharedData = []
    { return getSharedData(); };
    // Works on the store it is handed.
    link.retintInline = [] (SharedData& store, float brightness, float contrast)
    { store.setBrightnessContrast (brightness, contrast, {}); };
    link.createLookAndFeel = []() -> std::unique_ptr<juce::LookAndFeel>
    { return std::make_unique<VerdelLookAndFeel>(); };
    return link;
}
} // namespace verdel
