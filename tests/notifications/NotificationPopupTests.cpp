/*
 * Checks the news popup and its badge by laying them out in a small stand-alone window, without a
 * real desktop window. Each popup test fills the list through show(), which also finishes the
 * opening animation, then looks at component state, at pixels of a snapshot or at the links that
 * clicks would have opened. Coordinates are written against the bell's corner at (805, 13), so a
 * layout change shows up as different box, viewport or ink positions.
 */
#include "kit/ScopedDefaultLookAndFeel.h"
#include "kit/VerdelLookAndFeel.h"
#include "notifications/NotificationList.h"
#include "notifications/NotificationWindow.h"
#include "notifications/NotificationsPopup.h"
#include "notifications/VerdelTopNotificationAmount.h"
#include "tests/support/ControlTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using Notification = verdel::PluginNotifications::Notification;

// The window of the editor in miniature: a 900 x 445 parent with the popup
// over all of it, anchored under the bell at (805, 13), and the badge on it.
struct PopupFixture : testing::Test
{
    // The popup is added hidden, so a test that finds it visible knows show() did it. The link
    // opener is replaced by one that records the URL, which keeps clicks from starting a browser.
    PopupFixture()
    {
        window.setLookAndFeel (&lookAndFeel);
        window.setSize (900, 445);
        window.addChildComponent (popup);
        popup.setBounds (window.getLocalBounds());
        popup.setAnchor (805 + 19, 13 + 3);
        window.addAndMakeVisible (badge);
        badge.setBounds (805 + 12, 13 - 3, 10, 20);
        badge.setAmount (1);
        popup.list.launchLink = [this] (const juce::URL& url)
        { launched.add (url.toString (true)); };
    }

    ~PopupFixture() override { window.setLookAndFeel (nullptr); }

    // Cancelling with true jumps the popup to its final state, so tests need no running message
    // loop.
    void show (const juce::Array<Notification>& notifications, bool isEnabled)
    {
        verdel::fillAndShowNotifications (popup, badge, notifications, isEnabled);
        popup.animator.cancelAllAnimations (true);
    }

    // At scale 1 image pixels equal window coordinates. The picture is also saved as a PNG when
    // HALCYRA_SNAPSHOT_DIR is set.
    juce::Image snapshot (const juce::String& name)
    {
        auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
        const auto folder = juce::SystemStats::getEnvironmentVariable ("HALCYRA_SNAPSHOT_DIR", {});
        if (folder.isNotEmpty())
        {
            juce::FileOutputStream out (juce::File (folder).getChildFile ("notifications-" + name + ".png"));
            // A juce::FileOutputStream opens an existing file at its end, so it is rewound and cut
            // to replace an older picture.
            out.setPosition (0);
            out.truncate();
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
        return image;
    }

    // Both look-and-feels are declared before the components because members are destroyed in
    // reverse order, and a component must not outlive the one it uses.
    verdel::ScopedDefaultLookAndFeel defaultLookAndFeel;
    verdel::VerdelLookAndFeel lookAndFeel;
    juce::Component window;
    verdel::NotificationWindow popup;
    verdel::VerdelTopNotificationAmount badge;
    juce::StringArray launched;
};

const Notification notice{juce::String (verdel::PluginNotifications::newVersionTitle) + "1.4.0", verdel::PluginNotifications::newVersionText,
                          "https://www.brindlemax.example/account/", "update"};

// Dark pixels (text and icon ink) inside an area of the image.
int inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // The dimmed background is black but has an alpha of only 115, below the limit of 200, so it
    // does not count as ink.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 200 && p.getBrightness() < 0.3f)
                ++count;
    return count;
}

struct ContentCase
{
    const char* name;
    bool hasNotice;
    bool isEnabled;
    juce::String title;
    juce::String text;
    bool isClickable;
    int badgeAfter;
};

// Opening clears the badge except in the last case: there the switch hides a real notice, which
// stays unread behind the fixed row.
TEST_F (PopupFixture, ShowsTheNoticeOrTheFixedRowInOneBox)
{
    const ContentCase cases[] = {
        {"notice", true, true, notice.title, notice.text, true, 0},
        {"no-news", false, true, "No News Today", "Please, check back later to get news and updates.", false, 0},
        {"disabled", false, false, "Notifications Disabled", "Please, enable the notifications to get news and updates.", false, 0},
        {"disabled-with-notice", true, false, "Notifications Disabled", "Please, enable the notifications to get news and updates.", false, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The case before may have cleared it, so each one starts with the badge raised.
        badge.setAmount (1);
        juce::Array<Notification> notifications;
        if (c.hasNotice)
            notifications.add (notice);
        show (notifications, c.isEnabled);

        ASSERT_EQ (popup.list.entries.size(), 1);
        const auto& row = *popup.list.entries[0];
        EXPECT_EQ (row.content.getText(), c.title + "\n" + c.text + "\n");
        EXPECT_EQ (row.isClickable(), c.isClickable);
        EXPECT_TRUE (row.isLast);
        ASSERT_NE (row.icon, nullptr);
        // The small margin allows for float rounding when the icon is scaled into its 15 by 15
        // square.
        EXPECT_TRUE (juce::Rectangle<float> (5.0f, 5.0f, 15.0f, 15.0f).expanded (0.01f).contains (row.icon->getBoundsInParent().toFloat()));
        EXPECT_EQ (badge.getAmount(), c.badgeAfter);

        EXPECT_TRUE (popup.isVisible());
        EXPECT_EQ (popup.getPaintedBox(), juce::Rectangle<float> (524.5f, 40.5f, 289.0f, 65.0f));
        EXPECT_EQ (popup.viewport.getBounds(), juce::Rectangle<int> (528, 44, 294, 58));
        EXPECT_FALSE (popup.viewport.isVerticalScrollBarShown());

        const auto image = snapshot (c.name);
        // The plain window paints nothing, so this pixel holds the popup's dimming alone.
        EXPECT_EQ (image.getPixelAt (100, 300), juce::Colour (0x73000000)) << "the window is dimmed";
        // This point lies inside the painted box, which starts at 524.5, but left of the viewport
        // at 528, so no row can cover it.
        const auto inBox = image.getPixelAt (526, 100);
        EXPECT_GT (inBox.getBrightness(), 0.7f) << "the light box is painted";
        // The ink limits are low on purpose: they prove that something was drawn without depending
        // on exact glyph shapes.
        EXPECT_GT (inkIn (image, {534 + 26, 44 + 4, 250, 20}), 40) << "the bold title is drawn";
        EXPECT_GT (inkIn (image, {534 + 26, 44 + 24, 250, 34}), 40) << "the text is drawn";
        EXPECT_GT (inkIn (image, {534 + 5, 44 + 5, 15, 15}), 10) << "the icon is drawn";
        // All ink in the window less the ink in the viewport must be 0. The badge does not disturb
        // this, as its red and its digit are too bright to count.
        EXPECT_EQ (inkIn (image, {0, 0, 900, 445}) - inkIn (image, {528, 44, 294, 58}), 0) << "nothing is drawn outside the rows";
    }
}

TEST_F (PopupFixture, HoveredRowIsLitInTheLiftedMenuHighlight)
{
    show ({notice}, true);
    auto& row = *popup.list.entries[0];
    // Close to the bottom right corner, away from icon and text, so only the row's background
    // shows here.
    const auto blank = juce::Point<int> (row.getWidth() - 6, row.getHeight() - 12);
    EXPECT_EQ (row.createComponentSnapshot (row.getLocalBounds()).getPixelAt (blank.x, blank.y).getAlpha(), 0);

    // Over black, 0xf2d5d5d5 leaves 213 x 242 / 255 = 202 in each channel;
    // the unlifted highlight would leave 199.
    row.mouseEnter (controltest::mouseAt (row, {}, {}, {}));
    // Cleared to black and without alpha, so the translucent highlight is blended into plain
    // channel values.
    juce::Image overBlack (juce::Image::RGB, row.getWidth(), row.getHeight(), true);
    {
        juce::Graphics g (overBlack);
        row.paintEntireComponent (g, true);
    }
    const auto lit = overBlack.getPixelAt (blank.x, blank.y);
    // A tolerance of 1 absorbs rounding and still tells 202 from 199.
    for (const auto channel : {lit.getRed(), lit.getGreen(), lit.getBlue()})
        EXPECT_NEAR (channel, 202, 1);

    row.mouseExit (controltest::mouseAt (row, {}, {}, {}));
    EXPECT_EQ (row.createComponentSnapshot (row.getLocalBounds()).getPixelAt (blank.x, blank.y).getAlpha(), 0);
}

TEST_F (PopupFixture, BadgeDrawsTheCountOnlyWhenRaised)
{
    badge.setAmount (1);
    // The fixture gave it 10 by 20, so setAmount has resized it to fit the digit and kept its top
    // left corner.
    EXPECT_EQ (badge.getBounds(), juce::Rectangle<int> (817, 10, 11, 16));
    // Both start true so that the call has to turn them off. The badge must let clicks through to
    // what lies below it.
    bool clicks = true, childClicks = true;
    badge.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
    const auto raised = badge.createComponentSnapshot (badge.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (raised.getPixelAt (1, 8), juce::Colour (0xffe74f47));
    EXPECT_GT (raised.getPixelAt (5, 8).getBrightness(), 0.8f) << "the digit is drawn";

    badge.setAmount (0);
    const auto cleared = badge.createComponentSnapshot (badge.getLocalBounds(), true, 1.0f);
    // A count of 0 leaves the badge wholly transparent; no digit 0 and no empty red shape may
    // remain.
    for (int y = 0; y < cleared.getHeight(); ++y)
        for (int x = 0; x < cleared.getWidth(); ++x)
            ASSERT_EQ (cleared.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
}

// The box height of 129 is the 65 of a single row plus 64 for a second. The three rows need 192,
// so the third is reached by scrolling, in a box 10 wider than for one row.
TEST_F (PopupFixture, ThreeRowsScrollInTheWiderBox)
{
    show ({notice, notice, notice}, true);
    EXPECT_EQ (popup.getPaintedBox().getWidth(), 299.0f);
    EXPECT_EQ (popup.getPaintedBox().getHeight(), 129.0f);
    EXPECT_TRUE (popup.viewport.isVerticalScrollBarShown());
    EXPECT_EQ (popup.viewport.getScrollBarThickness(), 12);
    EXPECT_FALSE (popup.list.entries[0]->isLast);
    EXPECT_TRUE (popup.list.entries[2]->isLast);
    EXPECT_EQ (popup.list.getHeight(), 3 * 64);
    snapshot ("three-rows");
}

struct LinkCase
{
    const char* link;
    bool isOpened;
};

// The scheme is matched without regard to case, but https alone is not enough: quotes, spaces and
// $() in the address are refused too. The cursor must agree with the click, so a row shows the
// pointing hand only if it opens its link.
TEST_F (PopupFixture, RowsOpenOnlyCheckedHttpsLinks)
{
    const LinkCase cases[] = {
        {"https://www.brindlemax.example/account/?source=pni", true},
        {"HTTPS://www.brindlemax.example/news", true},
        {"#", false},
        {"", false},
        {"http://www.brindlemax.example/account/", false},
        {"file:///etc/passwd", false},
        {"https://host.example/\"; rm -rf ~; \"", false},
        {"https://host.example/$(id)", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        launched.clear();
        show ({Notification{"t", "x", c.link, "news"}}, true);
        // Taken anew after each show(), which fills the list again.
        auto& row = *popup.list.entries[0];
        EXPECT_EQ (row.getMouseCursor() == juce::MouseCursor (juce::MouseCursor::PointingHandCursor), c.isOpened);

        const juce::Point<float> at (100.0f, 30.0f);
        row.mouseDown (controltest::mouseAt (row, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), at));
        EXPECT_EQ (launched.size(), c.isOpened ? 1 : 0);
        if (c.isOpened)
        {
            // Both sides go through juce::URL, so a change in spelling made by that class cannot
            // cause a false mismatch.
            EXPECT_EQ (launched[0], juce::URL (c.link).toString (true));
        }
        EXPECT_TRUE (popup.isVisible()) << "a row click keeps the popup open";
    }
}

// The click lands on the dimmed area left of the box. No animation is cancelled afterwards, so the
// popup must be hidden by the time mouseDown returns.
TEST_F (PopupFixture, FirstClickOnThePopupClosesIt)
{
    show ({}, true);
    ASSERT_TRUE (popup.isVisible());
    const juce::Point<float> at (100.0f, 300.0f);
    popup.mouseDown (controltest::mouseAt (popup, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), at));
    EXPECT_FALSE (popup.isVisible());
}
} // namespace
