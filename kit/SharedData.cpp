/*
 * Keeps one tinted set of the embedded GUI images and replaces it whole when brightness or
 * contrast changes. Requests carry rising numbers: one without a completion renders on the calling
 * thread, one with a completion goes to a single worker that starts over until its number is still
 * the newest. Both end in deliver, which shows the set unless a newer one is up and then runs the
 * completions it satisfies. Each render starts from the original resources, so tints do not build
 * up.
 */
#include "kit/SharedData.h"

#include "core/maker/Identity.h"

#include <BinaryData.h>

#include <cmath>

// One complete set of the twelve images, in the members' order.
struct SharedData::ImageSet
{
    juce::Image background, panelBackground, knobBlack, switchOn, switchOff, knobBlue, knobGreen, knobPurple, knobOrange, knobRed,
        knobYellow, knob3;

    // Visits in the order of the table in decodeAll. A new image belongs here, in that table and
    // in apply; left out here, it would keep its untinted colours.
    template <typename Fn>
    void forEachInTintOrder (Fn&& fn)
    {
        for (auto* image : {&background, &panelBackground, &knobBlack, &knobBlue, &knobGreen, &knobPurple, &knobOrange, &knobRed,
                            &knobYellow, &knob3, &switchOn, &switchOff})
            fn (*image);
    }
};

namespace
{
// A NaN let through would reach Tint, where each channel fails the test above zero, and the image
// would turn black.
float finiteOrZero (float value)
{
    return std::isfinite (value) ? value : 0.0f;
}

// Decodes the twelve images; gives up between two when `shouldStop` asks.
template <typename StopCheck>
SharedData::ImageSet decodeAll (StopCheck&& shouldStop)
{
    using Set = SharedData::ImageSet;
    struct Source
    {
        juce::Image Set::*member;
        const char* data;
        int size;
        bool cached;
    };

    const Source sources[] = {
        {&Set::background, BinaryData::background_png, BinaryData::background_pngSize, false},
        {&Set::panelBackground, BinaryData::plain_varn_png, BinaryData::plain_varn_pngSize, false},
        {&Set::knobBlack, BinaryData::knob_black_png, BinaryData::knob_black_pngSize, false},
        {&Set::knobBlue, BinaryData::knob_blue_png, BinaryData::knob_blue_pngSize, false},
        {&Set::knobGreen, BinaryData::knob_green_png, BinaryData::knob_green_pngSize, false},
        {&Set::knobPurple, BinaryData::knob_purple_png, BinaryData::knob_purple_pngSize, false},
        {&Set::knobOrange, BinaryData::knob_orange_png, BinaryData::knob_orange_pngSize, false},
        {&Set::knobRed, BinaryData::knob_red_png, BinaryData::knob_red_pngSize, false},
        {&Set::knobYellow, BinaryData::knob_yellow_png, BinaryData::knob_yellow_pngSize, false},
        {&Set::knob3, BinaryData::knob_3_png, BinaryData::knob_3_pngSize, true},
        {&Set::switchOn, BinaryData::switch_on_png, BinaryData::switch_on_pngSize, true},
        {&Set::switchOff, BinaryData::switch_off_png, BinaryData::switch_off_pngSize, true},
    };

    Set set;
    for (const auto& source : sources)
    {
        if (shouldStop())
            break;

        set.*source.member = source.cached ? juce::ImageCache::getFromMemory (source.data, source.size)
                                           : juce::ImageFileFormat::loadFrom (source.data, static_cast<size_t> (source.size));
    }
    return set;
}

SharedData::ImageSet decodeAll()
{
    return decodeAll ([]
                      { return false; });
}

// v' = (v - 128) F + 128 + o, floored at 0, capped at 255, truncated.
struct Tint
{
    // Contrast 0 gives 255 * 259 / (259 * 255) = 1, which leaves the spread as it is; contrast 1
    // gives about 2.27 and contrast -1 about 0.44, stretching or squeezing values around 128.
    // Brightness 0.5 adds 64 to each channel.
    Tint (float brightness, float contrast)
        : factor ((100.0f * contrast + 255.0f) * 259.0f / ((259.0f - 100.0f * contrast) * 255.0f)),
          offset (128.0f * brightness)
    {
    }

    // With contrast 1 and brightness 0, v = 100 gives 64.5 and is stored as 64, while v = 200
    // gives about 291 and is capped at 255.
    juce::uint8 operator() (juce::uint8 v) const noexcept
    {
        float out = (static_cast<float> (v) - 128.0f) * factor + 128.0f + offset;
        if (!(out > 0.0f)) // also catches NaN, so the cast below is defined
            out = 0.0f;
        return static_cast<juce::uint8> (juce::jmin (out, 255.0f));
    }

    float factor;
    float offset;
};

// Tints an image that nobody else holds, row by row. Returns false when
// `shouldStop` asked it to give up part way.
template <typename StopCheck>
bool tintInPlace (juce::Image& image, float brightness, float contrast, StopCheck&& shouldStop)
{
    if (!image.isValid() || image.getFormat() == juce::Image::SingleChannel)
        return true;

    const Tint tint (brightness, contrast);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < pixels.height; ++y)
    {
        // Asked at rows 0, 64, 128 and so on, so a stop waits for 64 rows at most.
        if ((y & 63) == 0 && shouldStop())
            return false;

        for (int x = 0; x < pixels.width; ++x)
        {
            auto* p = pixels.getPixelPointer (x, y);

            if (image.getFormat() == juce::Image::ARGB)
            {
                auto& argb = *reinterpret_cast<juce::PixelARGB*> (p);
                auto c = argb;
                // Stored channels are already scaled by alpha. Adding the offset to them directly
                // would brighten transparent pixels and could push a channel above its alpha.
                c.unpremultiply();
                c.setARGB (c.getAlpha(), tint (c.getRed()), tint (c.getGreen()), tint (c.getBlue()));
                c.premultiply();
                argb = c;
            }
            else
            {
                auto& rgb = *reinterpret_cast<juce::PixelRGB*> (p);
                rgb.setARGB (0xff, tint (rgb.getRed()), tint (rgb.getGreen()), tint (rgb.getBlue()));
            }
        }
    }

    return true;
}

// Re-renders a full set from the pristine resources. Images decoded here
// belong to nobody else and are tinted in place; those from the image cache
// are shared and get a copy.
template <typename StopCheck>
bool renderSet (SharedData::ImageSet& set, float brightness, float contrast, StopCheck&& shouldStop)
{
    set = decodeAll (shouldStop);
    // decodeAll may have given up with images still unset; the worker's exit flag stays up once
    // raised, so asking again catches a partial set.
    if (shouldStop())
        return false;

    if (brightness == 0.0f && contrast == 0.0f)
        return true;

    bool finished = true;
    set.forEachInTintOrder ([&] (juce::Image& image)
                            {
                                if (!finished)
                                    return;

                                if (image.getReferenceCount() > 1)
                                    image = image.createCopy();

                                finished = tintInPlace (image, brightness, contrast, shouldStop); });
    return finished;
}

struct Holder
{
    juce::SpinLock lock;
    std::weak_ptr<SharedData> current;
};

Holder& holder()
{
    static Holder instance;
    return instance;
}
} // namespace

SharedData::SharedData()
    : juce::Thread (juce::String (identity::productName) + "GraphicUpdate")
{
    loadImages();
}

SharedData::~SharedData()
{
    // The worker checks this between rows and posts nothing once told.
    stopThread (-1);
}

void SharedData::loadImages()
{
    apply (decodeAll());
}

juce::Image SharedData::adjustImage (const juce::Image& image, float b, float c)
{
    if (!image.isValid())
        return {};

    // An Image is a handle to shared pixels, so tinting without this copy would change the
    // caller's picture too.
    auto copy = image.createCopy();
    tintInPlace (copy, finiteOrZero (b), finiteOrZero (c), []
                 { return false; });
    return copy;
}

void SharedData::setBrightnessContrast (float newBrightness, float newContrast, std::function<void()> onDone)
{
    newBrightness = finiteOrZero (newBrightness);
    newContrast = finiteOrZero (newContrast);
    juce::uint64 request = 0;
    const bool withCompletion = static_cast<bool> (onDone);
    bool startWorker = false;

    {
        // Values and number change under one lock, so the worker cannot read a new number with old
        // values and deliver the wrong tint as current.
        const std::lock_guard<std::mutex> lock (requestLock);
        brightness = newBrightness;
        contrast = newContrast;
        request = ++latestRequest;

        if (withCompletion)
        {
            owedCompletions.push_back ({request, std::move (onDone)});
            // A busy worker needs no second start: it compares numbers under this same lock before
            // it finishes, finds the newer one and renders again.
            startWorker = !workerBusy;
            workerBusy = true;
        }
    }

    if (startWorker)
    {
        // A worker that has just finished may not have returned yet.
        waitForThreadToExit (-1);
        startThread();
    }

    if (withCompletion)
        return;

    // Inline: owed completions stay owed; the running worker sees the newer
    // request and renders again before it hands anything over.
    ImageSet set;
    renderSet (set, newBrightness, newContrast, []
               { return false; });
    deliver (std::move (set), request);
}

void SharedData::run()
{
    for (;;)
    {
        float b = 0.0f;
        float c = 0.0f;
        juce::uint64 request = 0;

        {
            const std::lock_guard<std::mutex> lock (requestLock);
            b = brightness;
            c = contrast;
            request = latestRequest;
        }

        auto set = std::make_shared<ImageSet>();
        if (!renderSet (*set, b, c, [this]
                        { return threadShouldExit(); }))
            return;

        {
            const std::lock_guard<std::mutex> lock (requestLock);

            // If 4 came in while 3 was rendering, this set is dropped and the loop renders 4,
            // which satisfies the completion of 3 as well. Clearing workerBusy under the same lock
            // matters: a request arriving between the two steps would otherwise count on a worker
            // that is about to return.
            if (request != latestRequest)
                continue;

            workerBusy = false;
        }

        // A set still queued does not keep the store alive; once the call runs, self holds it
        // until the completions have returned.
        juce::MessageManager::callAsync ([weak = weak_from_this(), set, request]
                                         {
                                             if (auto self = weak.lock())
                                                 self->deliver (std::move (*set), request); });
        return;
    }
}

void SharedData::apply (ImageSet&& set)
{
    background = std::move (set.background);
    panelBackground = std::move (set.panelBackground);
    knobBlack = std::move (set.knobBlack);
    switchOn = std::move (set.switchOn);
    switchOff = std::move (set.switchOff);
    knobBlue = std::move (set.knobBlue);
    knobGreen = std::move (set.knobGreen);
    knobPurple = std::move (set.knobPurple);
    knobOrange = std::move (set.knobOrange);
    knobRed = std::move (set.knobRed);
    knobYellow = std::move (set.knobYellow);
    knob3 = std::move (set.knob3);
}

void SharedData::deliver (ImageSet&& set, juce::uint64 request)
{
    // A worker's set can arrive late: if it was rendered for 5 and an inline request 6 has been
    // shown since, 5 > 6 fails and the older images are dropped.
    if (request > appliedRequest)
    {
        apply (std::move (set));
        appliedRequest = request;
    }

    std::vector<OwedCompletion> due;
    {
        const std::lock_guard<std::mutex> lock (requestLock);
        for (auto it = owedCompletions.begin(); it != owedCompletions.end();)
        {
            if (it->request <= appliedRequest)
            {
                due.push_back (std::move (*it));
                it = owedCompletions.erase (it);
            }
            else
            {
                ++it;
            }
        }
    }

    // Called from a local list after the lock is released, because a completion may itself call
    // setBrightnessContrast, which takes the same lock and may add to owedCompletions.
    for (auto& owed : due)
        owed.onDone();
}

namespace verdel
{
std::shared_ptr<SharedData> getSharedData()
{
    auto& h = holder();
    const juce::SpinLock::ScopedLockType lock (h.lock);

    // Lookup and creation share the lock, so two first callers cannot build two stores; the second
    // waits until the first has decoded its images and gets the same one.
    if (auto live = h.current.lock())
        return live;

    auto created = std::make_shared<SharedData>();
    h.current = created;
    return created;
}
} // namespace verdel
