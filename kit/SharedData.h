#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The process-wide store of the twelve large GUI images, shared by every
// processor through a shared pointer and re-tinted for brightness and
// contrast on request.
//
// The image members are written only on the message thread (an inline
// request, or the delivery of a worker's result), so the editor reads them
// there without a lock. The worker renders into its own images and posts
// them with the owed completion functions to the message thread through a
// weak reference; it never waits for the message thread, so destroying the
// last store while it runs cannot deadlock.
class SharedData final : public juce::Thread, public std::enable_shared_from_this<SharedData>
{
public:
    SharedData();
    ~SharedData() override;

    // Stores the values and re-renders: on the worker thread when onDone is
    // set, otherwise inline on the calling thread. A value that is not a
    // finite number counts as 0. Every completion passed in is called once,
    // on the message thread, after the images show values at least as new
    // as its own request; an inline request never drops one.
    void setBrightnessContrast (float newBrightness, float newContrast, std::function<void()> onDone);

    void run() override;

    // Decodes the twelve images from the resources into the members.
    void loadImages();

    // A re-tinted copy; an image without pixels yields an empty image.
    static juce::Image adjustImage (const juce::Image& image, float brightness, float contrast);

    juce::Image background;
    juce::Image panelBackground;
    juce::Image knobBlack;
    juce::Image switchOn;
    juce::Image switchOff;
    juce::Image knobBlue;
    juce::Image knobGreen;
    juce::Image knobPurple;
    juce::Image knobOrange;
    juce::Image knobRed;
    juce::Image knobYellow;
    juce::Image knob3;

    // The last requested values; guarded by `requestLock`.
    float brightness = 0.0f;
    float contrast = 0.0f;

    struct ImageSet;

private:
    struct OwedCompletion
    {
        juce::uint64 request = 0;
        std::function<void()> onDone;
    };

    void apply (ImageSet&& images);
    void deliver (ImageSet&& images, juce::uint64 request);

    std::mutex requestLock;
    juce::uint64 latestRequest = 0;  // counts every request
    juce::uint64 appliedRequest = 0; // message thread: the request the members show
    bool workerBusy = false;
    std::vector<OwedCompletion> owedCompletions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SharedData)
};

namespace verdel
{
// The live store, or a new one with its images decoded; any thread.
std::shared_ptr<SharedData> getSharedData();
} // namespace verdel
