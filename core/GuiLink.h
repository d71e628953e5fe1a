#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class HalcyraProcessor;
class SharedData;

// What the processor needs from the GUI kit, which sits above the core: the
// layer that builds processors for a host (the plug-in factory) fills it in.
// A processor built without it (unit tests) has no image store, no look and
// feel and only the framework's generic editor, and runs as usual otherwise.
struct GuiLink
{
    // The process-wide image store, created on first use.
    std::shared_ptr<SharedData> (*acquireSharedData)() = nullptr;

    // Re-tints the store's images at once on the calling thread.
    void (*retintInline) (SharedData&, float brightness, float contrast) = nullptr;

    std::unique_ptr<juce::LookAndFeel> (*createLookAndFeel)() = nullptr;

    // The product's window; the caller owns it.
    juce::AudioProcessorEditor* (*createEditor) (HalcyraProcessor&) = nullptr;
};
