/*
 * Fills the knob's context menu from the features that are switched on and carries out the chosen
 * item. The static callback drops empty results and hands the id to the knob, which changes its
 * own state first and then broadcasts the matching action message.
 */
#include "kit/VerdelKnob.h"

#include "kit/ControlMenus.h"

namespace verdel
{
void VerdelKnob::buildContextMenu()
{
    contextMenu.clear();
    if (editValueEnabled)
    {
        contextMenu.addItem (ControlMenus::editValueId, TRANS ("Edit Value"));
        if (midiLearnEnabled || lockEnabled)
            contextMenu.addSeparator();
    }
    if (midiLearnEnabled)
    {
        juce::PopupMenu learnMenu;
        ControlMenus::addLearnItems (learnMenu, midiLearnState, learnedController);
        contextMenu.addSubMenu (TRANS ("MIDI Learn"), learnMenu, true);
        contextMenu.addSeparator();
    }
    if (lockEnabled)
    {
        juce::PopupMenu lockMenu;
        ControlMenus::addLockItems (lockMenu, locked, findColour (juce::Label::textColourId));
        contextMenu.addSubMenu (TRANS ("Parameter Lock"), lockMenu, true);
    }
}

void VerdelKnob::menuItemChosenCallback (int result, VerdelKnob* knob)
{
    // PopupMenu reports 0 when it is dismissed without a choice, so that must not reach the
    // switch.
    if (result != 0 && knob != nullptr)
        knob->menuItemChosen (result);
}

void VerdelKnob::menuItemChosen (int id)
{
    switch (id)
    {
        case ControlMenus::lockId:
            setLocked (true);
            break;
        case ControlMenus::unlockId:
            setLocked (false);
            break;
        case ControlMenus::learnId:
            midiLearnState = 1;
            break;
        case ControlMenus::stopLearningId:
        case ControlMenus::removeLearnedId:
            midiLearnState = 0;
            break;
        case ControlMenus::editValueId:
            openEditBubble();
            // Leaves before the broadcast below, so opening the editor sends no action message.
            return;
        default:
            break;
    }
    // An id without an action gives null and is not announced.
    if (const auto* action = ControlMenus::actionForResult (id))
        sendActionMessage (action);
}
} // namespace verdel
