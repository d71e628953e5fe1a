#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace verdel
{
// The rows of the notifications popup, one per notification, 64 high each,
// stacked from the top. The list itself paints nothing.
class NotificationList : public juce::Component
{
public:
    // A kind containing the first word gets the download icon, else one
    // containing the second the face; anything else the newspaper. The fixed
    // rows use the second word.
    static constexpr char downloadIconWord[] = "update";
    static constexpr char faceIconWord[] = "quiet";

    static constexpr int rowHeight = 64;

    // One notification: icon, bold title, text and an optional link.
    class NotificationEntry : public juce::Component
    {
    public:
        NotificationEntry();
        ~NotificationEntry() override;

        void setContent (const juce::String& title, const juce::String& text, const juce::String& linkToOpen, const juce::String& kind);

        // Only checked https addresses are opened; anything else leaves the
        // row inert, so nothing outside reaches the shell-run launcher.
        bool isClickable() const;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        bool isLast = true;
        bool hovered = false;
        juce::AttributedString content;
        std::unique_ptr<juce::Drawable> icon;
        juce::String link;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationEntry)
    };

    NotificationList();
    ~NotificationList() override;

    void addEntry (const juce::String& title, const juce::String& text, const juce::String& link, const juce::String& kind);
    void clearEntries();

    // Opens a row's checked link; the default hands it to the desktop's
    // browser, tests put a fake here.
    std::function<void (const juce::URL&)> launchLink;

    juce::OwnedArray<NotificationEntry> entries;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NotificationList)
};
} // namespace verdel
