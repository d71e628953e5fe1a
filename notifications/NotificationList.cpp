/*
 * Builds the notification rows, paints them and opens their links. addEntry creates a row, places
 * it under the previous one and hands it its content; setContent picks the icon and decides from
 * the link whether the pointer becomes a hand. A click goes from the row up to its parent list,
 * whose launchLink does the opening. The list owns its rows, and clearEntries deletes them.
 */
#include "notifications/NotificationList.h"

#include "notifications/OpenableLink.h"

#include <BinaryData.h>

namespace verdel
{
namespace
{
constexpr juce::uint32 textColour = 0xff202020;

// The first match wins and case is ignored, so "Quiet Update" gets the download icon; an empty
// kind falls through to the newspaper.
std::unique_ptr<juce::Drawable> iconForKind (const juce::String& kind)
{
    if (kind.containsIgnoreCase (NotificationList::downloadIconWord))
        return juce::Drawable::createFromImageData (BinaryData::download_svg, static_cast<size_t> (BinaryData::download_svgSize));

    if (kind.containsIgnoreCase (NotificationList::faceIconWord))
        return juce::Drawable::createFromImageData (BinaryData::mehblank_svg, static_cast<size_t> (BinaryData::mehblank_svgSize));

    return juce::Drawable::createFromImageData (BinaryData::newspaper_svg, static_cast<size_t> (BinaryData::newspaper_svgSize));
}

// The menu highlight pushed 7.4 % towards white, nearly opaque.
juce::Colour hoverColourFrom (juce::Colour c)
{
    // Shrinks the distance to 255: 200 is 55 away, 55 * 0.9259259 is about 50.9, and 255 - 50.9 is
    // cut to 204. 255 stays 255, so the result cannot overflow.
    const auto lift = [] (juce::uint8 v)
    { return static_cast<juce::uint8> (255.0 - (255.0 - v) * 0.9259259); };
    return juce::Colour (lift (c.getRed()), lift (c.getGreen()), lift (c.getBlue()), static_cast<juce::uint8> (242));
}
} // namespace

NotificationList::NotificationEntry::NotificationEntry()
{
    content.setJustification (juce::Justification::left);
    content.setWordWrap (juce::AttributedString::byWord);
}

NotificationList::NotificationEntry::~NotificationEntry() = default;

bool NotificationList::NotificationEntry::isClickable() const
{
    // isOpenableLink also accepts http, so the prefix test narrows the rows to https.
    return link.startsWithIgnoreCase ("https://") && isOpenableLink (link);
}

void NotificationList::NotificationEntry::setContent (const juce::String& title, const juce::String& text, const juce::String& linkToOpen,
                                                      const juce::String& kind)
{
    // append adds to the text already there, so a row that is filled again has to start empty.
    content.clear();
    content.append (title + "\n", juce::Font (juce::Font::getDefaultSansSerifFontName(), "Bold", 14.0f));
    content.append (text + "\n", juce::Font (14.0f));
    content.setColour (juce::Colour (textColour));
    content.setJustification (juce::Justification::left);
    content.setWordWrap (juce::AttributedString::byWord);

    link = linkToOpen;
    setMouseCursor (isClickable() ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    if (icon != nullptr)
        removeChildComponent (icon.get());

    icon = iconForKind (kind);

    if (icon != nullptr)
    {
        addAndMakeVisible (*icon);
        icon->setTransformToFit ({5.0f, 5.0f, 15.0f, 15.0f}, juce::RectanglePlacement::centred);
        icon->replaceColour (juce::Colours::black, juce::Colour (textColour));
        icon->setInterceptsMouseClicks (false, false);
    }

    repaint();
}

void NotificationList::NotificationEntry::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void NotificationList::NotificationEntry::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

void NotificationList::NotificationEntry::mouseDown (const juce::MouseEvent&)
{
    if (!isClickable())
        return;

    // launchLink is public and can be empty, and calling an empty std::function throws.
    if (auto* list = findParentComponentOfClass<NotificationList>(); list != nullptr && list->launchLink)
        list->launchLink (juce::URL (link));
}

void NotificationList::NotificationEntry::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    if (hovered)
    {
        g.setColour (hoverColourFrom (findColour (juce::PopupMenu::highlightedBackgroundColourId)));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h - 6.0f, 9.0f);
    }

    content.draw (g, {26.0f, 4.0f, w - 30.0f, h - 6.0f});

    if (!isLast)
    {
        g.setColour (juce::Colour (textColour));
        g.drawLine (0.0f, h - 3.0f, w, h - 3.0f, 1.0f);
    }
}

NotificationList::NotificationList()
    : launchLink ([] (const juce::URL& url)
                  { url.launchInDefaultBrowser(); })
{
}

NotificationList::~NotificationList() = default;

void NotificationList::addEntry (const juce::String& title, const juce::String& text, const juce::String& link, const juce::String& kind)
{
    auto* entry = entries.add (std::make_unique<NotificationEntry>());
    addAndMakeVisible (*entry);

    const auto n = entries.size();
    // The row takes the list's current width and nothing in this class widens it later, so the
    // list needs its width before rows are added. For the second row n is 2: its y is 64 and the
    // list becomes 128 high.
    entry->setBounds (0, (n - 1) * rowHeight, getWidth(), rowHeight);
    entry->setContent (title, text, link, kind);
    setBounds (0, 0, getWidth(), n * rowHeight);

    // A row starts with isLast true; once another follows, it has to draw its divider.
    if (n > 1)
        entries[n - 2]->isLast = false;
}

void NotificationList::clearEntries()
{
    removeAllChildren();
    entries.clear();
}
} // namespace verdel
