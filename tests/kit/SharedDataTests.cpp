/*
 * Tests how the GUI images are re-tinted for brightness and contrast, and how the store that holds
 * them is shared, updated and destroyed. The pixel formula is checked first on tiny images through
 * SharedData::adjustImage, which then supplies the expected pictures for the store tests. A
 * request without a completion has to be done when the call returns, while one with a completion
 * runs on a worker and reports back on the message thread. The tests therefore run the message
 * loop themselves before they look at results of worker requests. The last test goes through a
 * real settings file and a processor.
 */
#include "core/HalcyraProcessor.h"
#include "kit/KitLink.h"
#include "kit/SharedData.h"
#include "kit/VerdelLookAndFeel.h"
#include "tests/support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <thread>

namespace
{
using messageloop::pumpPending;

// A hang is a failure, not a wait.
bool runUntil (const std::function<bool()>& done)
{
    return messageloop::runUntil (done, 60000);
}

// Compares bounds and format first, since the byte comparison makes sense just for equal layouts.
// Rows are compared one by one over width * pixelStride bytes, because a line may end in padding
// whose content means nothing.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;

    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pa.height; ++y)
        if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), static_cast<size_t> (pa.width * pa.pixelStride)) != 0)
            return false;
    return true;
}

// The order is fixed, so index i is the same picture in any two lists. Copying a juce::Image
// shares its pixels, so a saved list keeps the old pictures just as long as the store swaps in new
// images and does not paint into the existing ones.
std::vector<juce::Image> allImages (const SharedData& d)
{
    return {d.background, d.panelBackground, d.knobBlack, d.switchOn, d.switchOff, d.knobBlue,
            d.knobGreen, d.knobPurple, d.knobOrange, d.knobRed, d.knobYellow, d.knob3};
}

// One grey channel before and after. The rows fit (in - 128) * factor + 128 + 128 * brightness,
// cut to a whole number and clamped to 0..255. Brightness 0.5 adds 64: 100 becomes 164, and 250
// would be 314 but stops at 255. Contrast 0.5 has a factor of about 1.484, so 64 becomes 33, while
// 128 is the fixed point. The two rows with a value that is not finite expect the channel
// unchanged.
struct TintRow
{
    float brightness;
    float contrast;
    juce::uint8 in;
    juce::uint8 out;
};

// The formula holds: at contrast and brightness -0.5 a channel of 255
// becomes 149 ((255 - 128) x 0.6738 + 64), not 252.
const TintRow tintRows[] = {
    {0.0f, 0.0f, 37, 37},
    {0.5f, 0.0f, 100, 164},
    {0.5f, 0.0f, 250, 255},
    {-0.5f, 0.0f, 50, 0},
    {0.0f, 0.5f, 64, 33},
    {0.0f, 0.5f, 128, 128},
    {0.0f, 0.5f, 200, 234},
    {0.0f, -0.5f, 0, 41},
    {-0.5f, -0.5f, 255, 149},
    {-0.5f, -0.5f, 128, 64},
    {0.5f, 0.5f, 255, 255},
    {std::numeric_limits<float>::quiet_NaN(), 0.0f, 90, 90},
    {0.0f, std::numeric_limits<float>::infinity(), 90, 90},
};

TEST (Retint, OpaqueChannelsFollowTheFormula)
{
    for (const auto& row : tintRows)
    {
        SCOPED_TRACE (testing::Message() << "b " << row.brightness << " c " << row.contrast << " in " << int (row.in));

        // Both formats are run because they store pixels differently; the RGB one has no alpha and
        // must still read back as opaque.
        for (auto format : {juce::Image::ARGB, juce::Image::RGB})
        {
            juce::Image image (format, 1, 1, true);
            image.setPixelAt (0, 0, juce::Colour (row.in, row.in, row.in));
            const auto out = SharedData::adjustImage (image, row.brightness, row.contrast).getPixelAt (0, 0);
            EXPECT_EQ (out.getRed(), row.out);
            EXPECT_EQ (out.getGreen(), row.out);
            EXPECT_EQ (out.getBlue(), row.out);
            EXPECT_EQ (out.getAlpha(), 0xff);
            // Images share pixels between copies, so tinting in place would show up here.
            EXPECT_EQ (image.getPixelAt (0, 0).getRed(), row.in) << "the source is never changed";
        }
    }
}

TEST (Retint, AlphaIsKeptAndTransparentStaysTransparent)
{
    // The second pixel is left at its cleared, fully transparent value.
    juce::Image image (juce::Image::ARGB, 2, 1, true);
    image.setPixelAt (0, 0, juce::Colour (200, 100, 50).withAlpha (static_cast<juce::uint8> (0x80)));

    const auto out = SharedData::adjustImage (image, 0.5f, 0.0f);
    // Raw pixels are read because getPixelAt would undo the premultiplication this test is about.
    const juce::Image::BitmapData px (out, juce::Image::BitmapData::readOnly);
    const auto* half = reinterpret_cast<const juce::PixelARGB*> (px.getPixelPointer (0, 0));
    const auto* clear = reinterpret_cast<const juce::PixelARGB*> (px.getPixelPointer (1, 0));

    // Read un-premultiplied, tinted, written premultiplied.
    auto source = *reinterpret_cast<const juce::PixelARGB*> (juce::Image::BitmapData (image, juce::Image::BitmapData::readOnly).getPixelPointer (0, 0));
    // Storing a half transparent colour rounds it, so the expected values start from what the
    // image really holds and not from 200, 100, 50.
    source.unpremultiply();
    // Brightness 0.5 adds 64, capped at 255, and the sum is then scaled by alpha with rounding.
    // For v = 100: 164 * 128 + 127 is 21119, and shifted right by 8 that is 82.
    auto premultiplied = [] (int v)
    { return static_cast<juce::uint8> ((juce::jmin (v + 64, 255) * 0x80 + 0x7f) >> 8); };
    EXPECT_EQ (half->getAlpha(), 0x80);
    EXPECT_EQ (half->getRed(), premultiplied (source.getRed()));
    EXPECT_EQ (half->getGreen(), premultiplied (source.getGreen()));
    EXPECT_EQ (half->getBlue(), premultiplied (source.getBlue()));
    // Brightening must not leave colour behind a zero alpha: a premultiplied clear pixel is zero
    // in all its channels.
    EXPECT_EQ (clear->getNativeARGB(), 0u);
}

TEST (Retint, EmptyImageGivesEmptyImage)
{
    EXPECT_FALSE (SharedData::adjustImage ({}, 0.2f, 0.2f).isValid());
}

// One store per process while anyone holds it; a new one after the last goes.
TEST (SharedStore, IsSharedWhileHeldAndRecreatedAfter)
{
    auto first = verdel::getSharedData();
    auto second = verdel::getSharedData();
    EXPECT_EQ (first, second);
    EXPECT_EQ (first->getThreadName(), juce::String ("HalcyraGraphicUpdate"));

    // A weak pointer does not keep the store alive, so it expires once both owners are reset. Any
    // other holder left in the process would make this fail.
    std::weak_ptr<SharedData> watch = first;
    first.reset();
    second.reset();
    EXPECT_TRUE (watch.expired());

    const auto again = verdel::getSharedData();
    EXPECT_TRUE (again->knobBlue.isValid());
}

TEST (SharedStore, RepeatedRequestsGiveIdenticalImages)
{
    // A store of its own, not the process-wide one, so its tints cannot reach other tests.
    auto store = std::make_shared<SharedData>();
    const auto pristine = allImages (*store);

    // The empty completion asks for the inline path: the images are read on the next line without
    // running the message loop.
    store->setBrightnessContrast (0.3f, -0.2f, {});
    const auto once = allImages (*store);
    store->setBrightnessContrast (0.3f, -0.2f, {});
    const auto twice = allImages (*store);

    for (size_t i = 0; i < once.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_TRUE (samePixels (once[i], twice[i])) << "re-tints start again from the resources";
        // Guards the checks around it, which would also pass if requests did nothing at all to
        // both lists.
        EXPECT_FALSE (samePixels (once[i], pristine[i]));
        EXPECT_TRUE (samePixels (once[i], SharedData::adjustImage (pristine[i], 0.3f, -0.2f)));
    }

    // Neutral values must bring back the exact original pixels, which works just when no earlier
    // tint has been baked in.
    store->setBrightnessContrast (0.0f, 0.0f, {});
    for (size_t i = 0; i < once.size(); ++i)
        EXPECT_TRUE (samePixels (allImages (*store)[i], pristine[i]));
}

TEST (SharedStore, WorkerRendersOnItsThreadAndCompletesOnTheMessageThread)
{
    auto store = std::make_shared<SharedData>();
    // Worked out before the request, while knobRed still holds the untinted picture.
    const auto expected = SharedData::adjustImage (store->knobRed, -0.25f, 0.4f);

    int calls = 0;
    bool onMessageThread = false;
    store->setBrightnessContrast (-0.25f, 0.4f, [&]
                                  {
                                      ++calls;
                                      onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); });
    EXPECT_TRUE (store->isThreadRunning() || calls == 0);

    ASSERT_TRUE (runUntil ([&]
                            { return calls > 0; }));
    // A second completion might still be queued when the wait ends, so the queue is emptied before
    // counting exactly one.
    pumpPending();
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (onMessageThread);
    EXPECT_TRUE (samePixels (store->knobRed, expected));
}

// A new processor's inline re-tint while an editor's worker request runs:
// the editor's completion still comes, after the newer values are shown.
TEST (SharedStore, InlineRequestKeepsAnOwedCompletion)
{
    auto store = std::make_shared<SharedData>();
    const auto expected = SharedData::adjustImage (store->switchOn, 0.1f, 0.2f);

    int calls = 0;
    store->setBrightnessContrast (-0.4f, 0.0f, [&]
                                  { ++calls; });
    // Comes while the worker may still be rendering -0.4. The older result must not overwrite this
    // one, and the completion of the first request must not be lost.
    store->setBrightnessContrast (0.1f, 0.2f, {});

    // Waits for the thread to stop as well, so the images are not compared while a worker could
    // still replace them.
    ASSERT_TRUE (runUntil ([&]
                            { return calls > 0 && !store->isThreadRunning(); }));
    pumpPending();
    EXPECT_EQ (calls, 1);
    EXPECT_TRUE (samePixels (store->switchOn, expected));
}

TEST (SharedStore, EveryCompletionOfOverlappingRequestsIsCalledOnce)
{
    auto store = std::make_shared<SharedData>();
    const auto expected = SharedData::adjustImage (store->knob3, 0.2f, 0.0f);

    int first = 0;
    int second = 0;
    store->setBrightnessContrast (0.4f, 0.0f, [&]
                                  { ++first; });
    // Replaces the values of the first request but not its completion: both callers are waiting
    // for an answer.
    store->setBrightnessContrast (0.2f, 0.0f, [&]
                                  { ++second; });

    ASSERT_TRUE (runUntil ([&]
                            { return first > 0 && second > 0 && !store->isThreadRunning(); }));
    pumpPending();
    EXPECT_EQ (first, 1);
    EXPECT_EQ (second, 1);
    EXPECT_TRUE (samePixels (store->knob3, expected)) << "the latest values win";
}

// The last store goes while its worker runs and the completion would wait
// for the message thread (as the editor's does): no hang, no late call.
TEST (SharedStore, DestroyingDuringAWorkerRetintDoesNotHang)
{
    // Atomic because the watchdog thread reads it while the test thread writes it.
    std::atomic<bool> finished{false};
    // A blocked test thread cannot report its own failure, so a second thread polls every 10 ms
    // and aborts the process after 60 seconds.
    std::thread watchdog ([&finished]
                          {
                              const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);
                              while (!finished && std::chrono::steady_clock::now() < deadline)
                                  std::this_thread::sleep_for (std::chrono::milliseconds (10));
                              if (!finished)
                              {
                                  std::fprintf (stderr, "destroying the store hung\n");
                                  std::abort();
                              } });

    bool called = false;
    {
        auto store = std::make_shared<SharedData>();
        store->setBrightnessContrast (0.3f, 0.3f, [&called]
                                      {
                                          // This lock waits for the message thread, which is the
                                          // thread destroying the store. If the completion ran on
                                          // the worker while the destructor waited for that
                                          // worker, each would wait for the other.
                                          const juce::MessageManagerLock lock;
                                          called = true; });
        // The store must go while the worker is busy, or the case under test would not arise. The
        // brace below releases its one owner.
        EXPECT_TRUE (store->isThreadRunning());
    }

    // Set before the join, or the watchdog would run to its deadline and abort.
    finished = true;
    watchdog.join();
    // Delivers whatever the worker had already posted, so a late call would show in the check
    // below.
    pumpPending();
    EXPECT_FALSE (called);
}

TEST (SharedStore, ProcessorRetintsAtOnceWhenItsSettingsAskForIt)
{
    const auto settings = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Brindlemax/Settings/Halcyra.bxs");
    // Creates missing parent folders too. The file has to be in place before the processor is
    // constructed, since the tint is checked right after that.
    ASSERT_TRUE (settings.create().wasOk());
    ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Halcyra_GLOBAL_SETTINGS Brightness=\"0.25\" Contrast=\"0\"/>\r\n"));

    // The temporary owner may be the last one, but the image keeps its own pixels alive after the
    // store is gone.
    const auto pristine = verdel::getSharedData()->switchOff;
    {
        HalcyraProcessor processor (verdel::kitGuiLink());
        ASSERT_NE (processor.sharedData, nullptr);
        EXPECT_TRUE (samePixels (processor.sharedData->switchOff, SharedData::adjustImage (pristine, 0.25f, 0.0f)));
        EXPECT_NE (dynamic_cast<verdel::VerdelLookAndFeel*> (processor.lookAndFeel.get()), nullptr);
    }

    // Built without a GUI link while the settings file still asks for a tint: no store may be
    // created.
    HalcyraProcessor withoutGui;
    EXPECT_EQ (withoutGui.sharedData, nullptr);
    // Removed so that these settings do not tint the images of later tests.
    settings.deleteFile();
}
} // namespace
