#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace verdel
{
// The context-menu vocabulary shared by the knob and the button: result ids,
// the action strings they broadcast, and the lock and learn items.
namespace ControlMenus
{
enum MenuId
{
    lockId = 1,
    unlockId = 2,
    lockAllId = 3,
    unlockAllId = 4,
    learnId = 5,
    stopLearningId = 6,
    removeLearnedId = 7,
    editValueId = 8
};

inline constexpr const char* knobNameAction = "VerdelKnobName";
inline constexpr const char* lockUpdateAction = "LockParameterUpdate";
inline constexpr const char* lockAllAction = "LockParameterAll";
inline constexpr const char* unlockAllAction = "unLockParameterAll";
inline constexpr const char* learningAction = "midiLearning";
inline constexpr const char* learnCancelAction = "midiLearnCancel";
inline constexpr const char* removeLearnedAction = "removeMidiLearned";

// The lock item ("Lock" with the open padlock, or "Unlock" with the closed
// one while locked), a separator, "Lock All" and "Unlock All". The icon's
// black becomes iconColour.
void addLockItems (juce::PopupMenu& menu, bool isLocked, juce::Colour iconColour);

// The learn items for a learn state (0 idle, 1 learning, 2 learned); any
// other state adds nothing.
void addLearnItems (juce::PopupMenu& menu, int learnState, int learnedController);

// The action string a result sends, or nullptr.
const char* actionForResult (int result) noexcept;
} // namespace ControlMenus
} // namespace verdel
