#include "tests/host_editor/HostEditorFixture.h"
#include "tests/host_editor/XScreen.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace hostededitor;

namespace
{
const juce::Rectangle<int> optionsButton{835, 13, 20, 20};
// Inside the Options menu's rows, which open below the button towards the left.
const juce::Rectangle<int> optionsMenuRows{735, 40, 140, 260};

// The parameters the host changes between Copy and Paste, with the values
// before and after; binary fractions, exact through every format's numbers.
struct Change
{
    const char* name;
    float copied;
    float changed;
};

constexpr std::array<Change, 3> changes{{{"Vibe Depth", 0.625f, 0.125f},
                                         {"Ambience Size", 0.375f, 0.875f},
                                         {"Master Mix", 0.75f, 0.25f}}};

// The host's side of every parameter: each value it is told of, and whether
// a gesture was open then. The VST2 plug-in tells it from its own message
// thread, so everything here is atomic.
class GestureRecorder final : public juce::AudioProcessorParameter::Listener
{
public:
    explicit GestureRecorder (juce::AudioPluginInstance& plugin)
        : parameters (plugin.getParameters()),
          insideGesture (static_cast<size_t> (parameters.size()))
    {
        for (auto* p : parameters)
            p->addListener (this);
    }

    ~GestureRecorder() override
    {
        for (auto* p : parameters)
            p->removeListener (this);
    }

    void parameterValueChanged (int index, float) override
    {
        if (open.load() > 0)
            insideGesture[static_cast<size_t> (index)].store (true);
        else
            ++outsideGestures;
    }

    void parameterGestureChanged (int, bool starting) override { open += starting ? 1 : -1; }

    bool sawInsideGesture (const juce::AudioProcessorParameter& p) const { return insideGesture[static_cast<size_t> (p.getParameterIndex())].load(); }

    std::atomic<int> open{0}, outsideGestures{0};

private:
    juce::Array<juce::AudioProcessorParameter*> parameters;
    std::vector<std::atomic<bool>> insideGesture;
};

// Copy and Paste as a user reaches them in the hosted editor: the Options
// button clicked with the real pointer, then the menu walked with the keys.
class HostCopyPaste : public HostEditorFixture
{
protected:
    void SetUp() override { openShown(); }

    // The plug-in's own state as the host saves it.
    std::unique_ptr<juce::XmlElement> processorState()
    {
        juce::MemoryBlock saved;
        instance().getStateInformation (saved);
        return juce::parseXML (processorStateText (saved));
    }

    // Sets the values from the host and waits until the plug-in holds them,
    // so that nothing the host sent is still on its way afterwards.
    bool hostSets (float Change::*value)
    {
        for (const auto& change : changes)
            parameter (change.name).setValueNotifyingHost (change.*value);
        return runUntil ([&]
                         {
                             const auto state = processorState();
                             for (const auto& change : changes)
                                 if (state == nullptr || static_cast<float> (state->getDoubleAttribute (juce::String (change.name).removeCharacters (" "), -1.0)) != change.*value)
                                     return false;
                             return true; });
    }

    // The preset text of what the plug-in holds now: its saved state without
    // what only the session keeps, written as a preset file is.
    std::string presetTextOfState()
    {
        auto state = processorState();
        if (state == nullptr)
            return {};
        for (const auto* sessionOnly : {"Preset", "ParameterLock", "RandomLock"})
            state->removeAttribute (sessionOnly);
        juce::XmlElement::TextFormat format;
        format.lineWrapLength = 60;
        format.newLineChars = "\r\n";
        return state->toString (format).toStdString();
    }

    // The share of the menu's rows that shows its light grey.
    double menuShare()
    {
        const auto shot = window->capture();
        int grey = 0;
        for (int y = optionsMenuRows.getY(); y < optionsMenuRows.getBottom(); ++y)
            for (int x = optionsMenuRows.getX(); x < optionsMenuRows.getRight(); ++x)
            {
                const auto c = shot.getPixelAt (x, y);
                const auto low = std::min ({c.getRed(), c.getGreen(), c.getBlue()});
                const auto high = std::max ({c.getRed(), c.getGreen(), c.getBlue()});
                grey += low > 180 && high - low < 16 ? 1 : 0;
            }
        return grey / static_cast<double> (optionsMenuRows.getWidth() * optionsMenuRows.getHeight());
    }

    // Options, then its "Preset Copy/Paste" sub-menu and the item at `row`.
    // The menus are child components of the editor: the plug-in's focused
    // window gets the keys and hands them to the menu on top. Down skips the
    // separator to the fifth entry; Right opens the sub-menu at once with its
    // first item highlighted. A menu walked with keys ignores the pointer
    // until it moves, and it stays on the Options button, outside both menus:
    // JUCE's hover delay and its pointer timer play no part.
    void chooseFromPresetClipboardMenu (int row)
    {
        ASSERT_TRUE (runUntil ([&]
                               { return menuShare() < 0.1; }))
            << "a menu is still open: " << saveArtefact (window->capture(), "menu-open").getFullPathName();
        click (optionsButton);
        // The plug-in has handled the click once it drew the menu, and with
        // the press it took the keyboard focus for its window (JUCE raises a
        // window and grabs the focus on every button press).
        ASSERT_TRUE (runUntil ([&]
                               { return menuShare() > 0.6; }))
            << "no Options menu: " << saveArtefact (window->capture(), "options-menu").getFullPathName();
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE (xscreen::pressKey ("Down"));
        ASSERT_TRUE (xscreen::pressKey ("Right"));
        for (int i = 0; i < row; ++i)
            ASSERT_TRUE (xscreen::pressKey ("Down"));
        ASSERT_TRUE (xscreen::pressKey ("Return"));
    }
};

// Copy puts the preset text on the X clipboard byte for byte; after the host
// changed some values, Paste brings the copied ones back, and the host is told
// of each inside a gesture.
TEST_P (HostCopyPaste, CopyAndPasteGoThroughTheClipboardToTheHost)
{
    ASSERT_TRUE (hostSets (&Change::copied)) << "the plug-in never held the host's values";
    const auto expected = presetTextOfState();
    ASSERT_FALSE (expected.empty());
    ASSERT_EQ (expected.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Halcyra_SETTINGS ", 0), 0u) << expected;

    // Someone else holds the clipboard until the plug-in copies.
    const xscreen::ClipboardOwner elsewhere;
    ASSERT_TRUE (elsewhere.owns());
    chooseFromPresetClipboardMenu (0);
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_TRUE (runUntil ([&]
                           { return !elsewhere.owns(); }))
        << "Copy never took the clipboard: " << saveArtefact (window->capture(), "copy-menu").getFullPathName();

    std::string copied;
    xscreen::ClipboardRequest request;
    ASSERT_TRUE (runUntil ([&]
                           { return request.poll (copied); }))
        << "nobody answered for the clipboard";
    EXPECT_EQ (copied, expected);

    // Paste writes every parameter the preset holds (JUCE's VST3 wrapper adds
    // a bypass of its own, which it does not hold).
    const auto preset = juce::parseXML (expected);
    ASSERT_NE (preset, nullptr);
    std::vector<const juce::AudioProcessorParameter*> pasted;
    for (const auto* p : instance().getParameters())
        if (preset->hasAttribute (p->getName (1024).removeCharacters (" ")))
            pasted.push_back (p);
    // The six module slots and the version are the rest of the preset.
    ASSERT_EQ (pasted.size(), static_cast<size_t> (preset->getNumAttributes() - 7));

    ASSERT_TRUE (hostSets (&Change::changed)) << "the plug-in never held the host's changes";
    const GestureRecorder recorder (instance());
    chooseFromPresetClipboardMenu (1);
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_TRUE (runUntil ([&]
                           {
                               for (const auto* p : pasted)
                                   if (!recorder.sawInsideGesture (*p))
                                       return false;
                               return recorder.open.load() == 0; }))
        << "the host was not told of every pasted value: " << saveArtefact (window->capture(), "paste-menu").getFullPathName();
    // Whatever the window sends back once it shows the values.
    runFor (200);

    for (const auto& change : changes)
        EXPECT_EQ (parameter (change.name).getValue(), change.copied) << change.name;
    EXPECT_EQ (recorder.outsideGestures.load(), 0);
    EXPECT_EQ (recorder.open.load(), 0);
    EXPECT_EQ (presetTextOfState(), expected);
}

HALCYRA_INSTANTIATE_FOR_BUILT_PLUGINS (HostCopyPaste);
} // namespace
