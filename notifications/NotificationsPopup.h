#pragma once

#include "notifications/PluginNotifications.h"

#include <juce_core/juce_core.h>

namespace verdel
{
class NotificationWindow;
class VerdelTopNotificationAmount;

// What the Notifications button does: fills the popup from scratch with the
// notifications, or with a fixed row when there are none or the switch is
// off, and shows it. With the switch on the badge is cleared; with it off the
// badge is kept unless there is nothing behind it.
void fillAndShowNotifications (NotificationWindow& popup, VerdelTopNotificationAmount& badge,
                               const juce::Array<PluginNotifications::Notification>& notifications, bool isEnabled);

// The same for a processor's news worker, whose count is reset when the list
// was shown with the switch on.
void fillAndShowNotifications (NotificationWindow& popup, VerdelTopNotificationAmount& badge, PluginNotifications& news, bool isEnabled);

// The count the badge shows: the worker keeps a raised count after a later
// document emptied its list, but a badge over an empty list would promise
// news that is not there.
int shownNewsCount (const PluginNotifications& news);
} // namespace verdel
