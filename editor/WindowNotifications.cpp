#include "core/HalcyraProcessor.h"
#include "editor/HalcyraPluginWindow.h"
#include "notifications/NotificationsPopup.h"

void HalcyraPluginWindow::showNotifications()
{
    // The switch is company-wide: read it fresh, another product may have
    // changed it since this window opened.
    settings.loadGlobalSettings();
    const auto isEnabled = settings.getGlobalBool ("BX-pn1", true);
    verdel::fillAndShowNotifications (notificationWindow, notificationBadge, processor.notifications, isEnabled);
}
