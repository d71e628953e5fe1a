#pragma once

#include "tests/host/HostedPlugin.h"
#include "tests/support/MessageLoop.h"

#include <functional>
#include <memory>

namespace hostededitor
{
// Runs the host's message loop (the plug-ins' timers, X events and idle
// calls ride on it) until `done` holds; false when it still does not after
// a bound far beyond anything waited for.
inline bool runUntil (const std::function<bool()>& done, int boundMs = 20000)
{
    return messageloop::runUntil (done, boundMs);
}

// Runs the loop for a while: to let a change settle before a reference
// capture, never as a check.
using messageloop::runFor;

// The scale the product settings file stores under "WindowSize", written
// before a plug-in loads and read back after it saved; -1 when missing.
void storeScale (double scale);
double storedScale();

// The processor's own state text inside what the host saves.
juce::String processorStateText (const juce::MemoryBlock& saved, int depth = 0);

// A DAW's plug-in window: a top-level window on the desktop holding the
// host's editor for the instance, following the editor's size.
class HostWindow final : public juce::Component
{
public:
    HostWindow (juce::AudioPluginInstance& instance, bool isVst2);
    ~HostWindow() override;

    void childBoundsChanged (juce::Component*) override;

    juce::AudioProcessorEditor& editor() { return *hostEditor; }
    bool hasEditor() const noexcept { return hostEditor != nullptr; }

    // What the screen shows over the window, the plug-in's own X window
    // included; an empty image until the window is mapped.
    juce::Image capture();

    unsigned long nativeWindow();

    // Sizes the editor from the host's side: through the host's editor
    // (a VST3 view's resize), and for a VST2 plug-in also its embedded X
    // window, as hosts do where JUCE's VST2 hosting leaves it alone.
    void resizeFromHost (int width, int height);

private:
    std::unique_ptr<juce::AudioProcessorEditor> hostEditor;
    bool vst2 = false;
};

// Pixels of `area` that differ from `reference` by more than `tolerance` in
// any channel, as a fraction of the area.
double differingFraction (const juce::Image& image, const juce::Image& reference, juce::Rectangle<int> area, int tolerance);

// Whether the area is one flat colour.
bool isFlat (const juce::Image& image, juce::Rectangle<int> area);

// Writes the image as a PNG into HALCYRA_SNAPSHOT_DIR, or into the build's
// snapshot folder when that is not set; returns the file.
juce::File saveArtefact (const juce::Image& image, const juce::String& name);
} // namespace hostededitor
