/*
 * Puts a plug-in's editor into a desktop window as a DAW would, and gives tests the means to judge
 * what appears there. HostWindow owns the editor for its whole life and reaches the X server
 * through xscreen, using its peer's native handle. Captured images go to differingFraction or
 * isFlat for a verdict, or to saveArtefact for a look by eye. The scale helpers share one settings
 * file in the user's documents folder.
 */
#include "tests/host_editor/HostedEditor.h"

#include "tests/host_editor/XScreen.h"

#include <cstdlib>
#include <cstring>

namespace hostededitor
{
namespace
{
juce::File productSettingsFile()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Brindlemax/Settings/Halcyra.bxs");
}
} // namespace

void storeScale (double scale)
{
    auto file = productSettingsFile();
    file.getParentDirectory().createDirectory();
    // The new root carries WindowSize alone, so writing it drops any other setting the file held.
    juce::XmlElement settings ("Halcyra_GLOBAL_SETTINGS");
    settings.setAttribute ("WindowSize", scale);
    settings.writeTo (file);
}

double storedScale()
{
    const auto file = productSettingsFile();
    if (!file.existsAsFile())
        return -1.0;
    const auto xml = juce::XmlDocument::parse (file);
    return xml != nullptr && xml->hasAttribute ("WindowSize") ? xml->getDoubleAttribute ("WindowSize") : -1.0;
}

juce::String processorStateText (const juce::MemoryBlock& saved, int depth)
{
    // JUCE's binary XML block, whatever the format wraps around it; JUCE's
    // VST3 host keeps the component state base64-encoded in its own XML.
    const auto* bytes = static_cast<const char*> (saved.getData());
    // A block is the four magic bytes, a four-byte little-endian length and then the text, which
    // therefore starts at i + 8. Data under nine bytes, empty data included, never enters the loop
    // and gives an empty string.
    for (size_t i = 0; i + 8 < saved.getSize(); ++i)
    {
        if (std::memcmp (bytes + i, "VC2!", 4) != 0)
            continue;
        const auto text = juce::String::fromUTF8 (bytes + i + 8, static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + i + 4)));
        // The first block found settles the result. Text without the settings tag may be the
        // host's wrapper, so its IComponent content is decoded and searched in turn; a call at
        // depth 3 returns whatever it finds, which bounds the recursion.
        if (text.contains ("<Halcyra_SETTINGS ") || depth > 2)
            return text;
        if (const auto xml = juce::parseXML (text))
            if (const auto* component = xml->getChildByName ("IComponent"))
            {
                juce::MemoryBlock inner;
                inner.fromBase64Encoding (component->getAllSubText());
                return processorStateText (inner, depth + 1);
            }
        return text;
    }
    return {};
}

HostWindow::HostWindow (juce::AudioPluginInstance& instance, bool isVst2)
    : hostEditor (instance.createEditorIfNeeded()),
      vst2 (isVst2)
{
    setOpaque (true);
    // Without an editor the window never gets a peer, so nativeWindow() stays 0 and hasEditor() is
    // false.
    if (hostEditor == nullptr)
        return;
    setSize (hostEditor->getWidth(), hostEditor->getHeight());
    // The peer exists before the editor is added, so the editor joins a hierarchy that already has
    // a native window.
    addToDesktop (0);
    setTopLeftPosition (0, 0);
    addAndMakeVisible (*hostEditor);
    setVisible (true);
    toFront (false);
}

HostWindow::~HostWindow()
{
    // The editor is detached and deleted while the peer still exists; the reverse order would pull
    // the native parent from under it.
    if (hostEditor != nullptr)
        removeChildComponent (hostEditor.get());
    hostEditor.reset();
    removeFromDesktop();
}

void HostWindow::childBoundsChanged (juce::Component*)
{
    // resizeFromHost relies on this: it sizes the editor, and the outer window follows from here.
    if (hostEditor != nullptr)
        setSize (hostEditor->getWidth(), hostEditor->getHeight());
}

unsigned long HostWindow::nativeWindow()
{
    auto* peer = getPeer();
    return peer != nullptr ? static_cast<unsigned long> (reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle())) : 0;
}

void HostWindow::resizeFromHost (int width, int height)
{
    hostEditor->setSize (width, height);
    if (vst2)
        xscreen::resizeChildWindow (nativeWindow(), width, height);
}

juce::Image HostWindow::capture()
{
    const auto shot = xscreen::captureWindow (nativeWindow());
    if (shot.width <= 0 || shot.height <= 0)
        return {};
    juce::Image image (juce::Image::ARGB, shot.width, shot.height, false);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            pixels.setPixelColour (x, y, juce::Colour (shot.argb[static_cast<size_t> (y * shot.width + x)]));
    return image;
}

double differingFraction (const juce::Image& image, const juce::Image& reference, juce::Rectangle<int> area, int tolerance)
{
    int differing = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto a = image.getPixelAt (x, y);
            const auto b = reference.getPixelAt (x, y);
            // A pixel counts by its largest channel difference, strictly above the tolerance and
            // without alpha: at tolerance 40, a red of 10 against 50 passes as equal and 10
            // against 51 differs.
            const auto d = std::max ({std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue())});
            differing += d > tolerance ? 1 : 0;
        }
    return area.isEmpty() ? 0.0 : differing / static_cast<double> (area.getWidth() * area.getHeight());
}

bool isFlat (const juce::Image& image, juce::Rectangle<int> area)
{
    // The comparison is exact, so one stray pixel makes the area not flat.
    const auto first = image.getPixelAt (area.getX(), area.getY());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y) != first)
                return false;
    return true;
}

juce::File saveArtefact (const juce::Image& image, const juce::String& name)
{
    const char* folder = std::getenv ("HALCYRA_SNAPSHOT_DIR");
    auto dir = juce::File (folder != nullptr ? juce::String (folder) : juce::String (HALCYRA_TEST_ARTEFACT_DIR));
    dir.createDirectory();
    auto file = dir.getChildFile (name + ".png");
    // FileOutputStream appends to an existing file, so the old picture has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}
} // namespace hostededitor
