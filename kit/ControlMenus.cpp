/*
 * Builds the lock and learn parts of a context menu and turns the chosen id into the action string
 * to send. The state passed in decides which ids are offered, and actionForResult maps those ids
 * back, so a new item needs a case there as well. Nothing is kept between calls.
 */
#include "kit/ControlMenus.h"

#include <BinaryData.h>

namespace verdel::ControlMenus
{
namespace
{
std::unique_ptr<juce::Drawable> makeIcon (const char* data, int size, juce::Colour colour)
{
    auto icon = juce::Drawable::createFromImageData (data, static_cast<size_t> (size));
    // JUCE returns null for image data it cannot parse; the item then has no icon.
    if (icon != nullptr)
        icon->replaceColour (juce::Colours::black, colour);
    return icon;
}
} // namespace

void addLockItems (juce::PopupMenu& menu, bool isLocked, juce::Colour iconColour)
{
    juce::PopupMenu::Item lockItem;
    if (isLocked)
    {
        lockItem.itemID = unlockId;
        lockItem.text = TRANS ("Unlock");
        lockItem.image = makeIcon (BinaryData::locksolid_svg, BinaryData::locksolid_svgSize, iconColour);
    }
    else
    {
        lockItem.itemID = lockId;
        lockItem.text = TRANS ("Lock");
        lockItem.image = makeIcon (BinaryData::unlocksolid_svg, BinaryData::unlocksolid_svgSize, iconColour);
    }
    menu.addItem (std::move (lockItem));
    menu.addSeparator();
    menu.addItem (lockAllId, TRANS ("Lock All"));
    menu.addItem (unlockAllId, TRANS ("Unlock All"));
}

void addLearnItems (juce::PopupMenu& menu, int learnState, int learnedController)
{
    switch (learnState)
    {
        case 0:
            menu.addItem (learnId, TRANS ("Learn..."));
            break;
        case 1:
            // Disabled, so it only reports the state; the item below it can be chosen.
            menu.addItem (learnId, TRANS ("Learning..."), false);
            menu.addItem (stopLearningId, TRANS ("Stop Learning"));
            break;
        case 2:
            // Controller 7 gives "Remove CC(7)" when untranslated.
            menu.addItem (removeLearnedId, TRANS ("Remove CC") + "(" + juce::String (learnedController) + ")");
            break;
        default:
            break;
    }
}

const char* actionForResult (int result) noexcept
{
    switch (result)
    {
        // Both ids send the same string, so it does not tell locking from unlocking.
        case lockId:
        case unlockId:
            return lockUpdateAction;
        case lockAllId:
            return lockAllAction;
        case unlockAllId:
            return unlockAllAction;
        case learnId:
            return learningAction;
        case stopLearningId:
            return learnCancelAction;
        case removeLearnedId:
            return removeLearnedAction;
        // Also taken by 0, which JUCE gives for a dismissed menu, and by editValueId.
        default:
            return nullptr;
    }
}
} // namespace verdel::ControlMenus
