/*
 * Embeds the JUCE editor in an X11 window of the host and settles its size and scale with the
 * host. The host's C calls pass through callGui to a ClapGui: create builds the editor inside a
 * Frame, setParent puts that frame into the host's window, and destroy takes both down. Sizes go
 * from the editor's own units through editorScale to the frame's, and through pixelsPerUnit to the
 * host's pixels. While isResizingFromHost is set, editor size changes are not sent back to the
 * host as requests.
 */
#include "plugin/clap/ClapGui.h"

#include "plugin/clap/ClapCalls.h"
#include "plugin/clap/ClapFdWatch.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
using namespace clapabi;

// Host scales outside this range are not display scales.
constexpr double minHostScale = 0.25;
constexpr double maxHostScale = 8.0;

bool isX11 (const char* api) noexcept
{
    return api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0;
}

uint32_t toPixels (int value) noexcept
{
    // At least 1, so a size rounded down to 0 is not reported as empty and a negative one does not
    // wrap to a huge unsigned number.
    return static_cast<uint32_t> (juce::jmax (1, value));
}

// A width to height ratio as the smallest whole numbers that give it.
juce::Point<int> wholeRatio (double aspect)
{
    constexpr int maxDenominator = 10000;

    // Denominators are tried upwards, so the first fit is the ratio in lowest terms: 1.5 is not
    // whole at d = 1 but gives 3 at d = 2, hence 3 to 2.
    for (int d = 1; d <= maxDenominator; ++d)
    {
        const auto n = aspect * d;

        // An error in aspect is multiplied by d, so the tolerance grows with d and stays at one
        // millionth of the ratio itself.
        if (std::abs (n - std::round (n)) < 1.0e-6 * d)
            return {static_cast<int> (std::round (n)), d};
    }

    return {juce::roundToInt (aspect * maxDenominator), maxDenominator};
}

//==============================================================================
template <typename Result, typename Call>
Result callGui (const clap_plugin* p, Result failure, Call&& call) noexcept
{
    // Capturing by reference is enough because callPlugin runs the lambda before it returns. A
    // null from guiOnMainThread gives the same failure value as a bad plug-in pointer.
    return callPlugin (p, failure, [&] (ClapPlugin& c)
                       {
        auto* gui = c.guiOnMainThread();
        return gui != nullptr ? call (*gui) : failure; });
}

bool guiIsApiSupported (const clap_plugin* p, const char* api, bool isFloating)
{
    return callGui (p, false, [=] (ClapGui& g)
                    { return g.isApiSupported (api, isFloating); });
}

bool guiPreferredApi (const clap_plugin* p, const char** api, bool* isFloating)
{
    return callGui (p, false, [=] (ClapGui& g)
                    { return g.preferredApi (api, isFloating); });
}

bool guiCreate (const clap_plugin* p, const char* api, bool isFloating)
{
    return callGui (p, false, [=] (ClapGui& g)
                    { return g.create (api, isFloating); });
}

void guiDestroy (const clap_plugin* p)
{
    // callGui needs a result type, so calls without an answer pass a placeholder result and ignore
    // it.
    callGui (p, false, [] (ClapGui& g)
             {
        g.destroy();
        return true; });
}

bool guiSetScale (const clap_plugin* p, double scale)
{
    return callGui (p, false, [=] (ClapGui& g)
                    { return g.setScale (scale); });
}

bool guiGetSize (const clap_plugin* p, uint32_t* width, uint32_t* height)
{
    return callGui (p, false, [=] (ClapGui& g)
                    { return g.getSize (width, height); });
}

bool guiCanResize (const clap_plugin* p)
{
    return callGui (p, false, [] (ClapGui& g)
                    { return g.canResize(); });
}

bool guiResizeHints (const clap_plugin* p, clap_gui_resize_hints* hints)
{
    return callGui (p, false, [=] (ClapGui& g)
                    { return g.resizeHints (hints); });
}

bool guiAdjustSize (const clap_plugin* p, uint32_t* width, uint32_t* height)
{
    return callGui (p, false, [=] (ClapGui& g)
                    { return g.adjustSize (width, height); });
}

bool guiSetSize (const clap_plugin* p, uint32_t width, uint32_t height)
{
    return callGui (p, false, [=] (ClapGui& g)
                    { return g.setSize (width, height); });
}

bool guiSetParent (const clap_plugin* p, const clap_window* window)
{
    return callGui (p, false, [=] (ClapGui& g)
                    { return g.setParent (window); });
}

bool guiSetTransient (const clap_plugin* p, const clap_window* window)
{
    return callGui (p, false, [=] (ClapGui& g)
                    { return g.setTransient (window); });
}

void guiSuggestTitle (const clap_plugin* p, const char* title)
{
    callGui (p, false, [=] (ClapGui& g)
             {
        g.suggestTitle (title);
        return true; });
}

bool guiShow (const clap_plugin* p)
{
    return callGui (p, false, [] (ClapGui& g)
                    { return g.show(); });
}

bool guiHide (const clap_plugin* p)
{
    return callGui (p, false, [] (ClapGui& g)
                    { return g.hide(); });
}

const clap_plugin_gui guiExtension{
    guiIsApiSupported,
    guiPreferredApi,
    guiCreate,
    guiDestroy,
    guiSetScale,
    guiGetSize,
    guiCanResize,
    guiResizeHints,
    guiAdjustSize,
    guiSetSize,
    guiSetParent,
    guiSetTransient,
    guiSuggestTitle,
    guiShow,
    guiHide,
};

void fdReady (const clap_plugin* p, int fd, clap_posix_fd_flags flags)
{
    callGui (p, false, [=] (ClapGui& g)
             {
        g.onFd (fd, flags);
        return true; });
}

const clap_plugin_posix_fd_support fdExtension{fdReady};
} // namespace

//==============================================================================
// The desktop window inside the host's: it holds the editor at the editor's
// scaled size and tells the host when the editor resizes itself.
class ClapGui::Frame final : public juce::Component
{
public:
    explicit Frame (ClapGui& ownerToUse)
        : owner (ownerToUse)
    {
        // An opaque component must paint its whole area, which the fill in paint does; it shows
        // wherever the editor does not cover the frame.
        setOpaque (true);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
    }

    void childBoundsChanged (juce::Component* child) override
    {
        // This also runs for resizes begun by the host; editorResizedItself tells those apart by
        // isResizingFromHost.
        if (child == owner.editor.get())
            owner.editorResizedItself();
    }

private:
    ClapGui& owner;
};

//==============================================================================
ClapGui::ClapGui (const clap_host& hostToUse, juce::AudioProcessor& processorToUse, bool hostTimerRunsToUse)
    : host (hostToUse),
      processor (processorToUse),
      hostTimerRuns (hostTimerRunsToUse)
{
    if (host.get_extension != nullptr)
    {
        // This can be null for a host without the GUI extension, so it is checked again before a
        // resize is requested.
        hostGui = static_cast<const clap_host_gui*> (host.get_extension (&host, CLAP_EXT_GUI));

        const auto* fds = static_cast<const clap_host_posix_fd_support*> (host.get_extension (&host, CLAP_EXT_POSIX_FD_SUPPORT));

        // Kept only when both functions exist, because ClapFdWatch calls them without checking.
        if (fds != nullptr && fds->register_fd != nullptr && fds->unregister_fd != nullptr)
            hostFds = fds;
    }
}

ClapGui::~ClapGui()
{
    // A host may drop the instance without closing the GUI first. destroy also copes with nothing
    // being open.
    destroy();
}

const void* ClapGui::extension (const char* id) noexcept
{
    if (std::strcmp (id, CLAP_EXT_GUI) == 0)
        return &guiExtension;

    if (std::strcmp (id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
        return &fdExtension;

    return nullptr;
}

bool ClapGui::canServiceEvents() const noexcept
{
    // JUCE's window events have to be run by something the host drives, either descriptor reports
    // or a timer. With neither, an editor could open but not respond, so isApiSupported refuses
    // it.
    return hostFds != nullptr || hostTimerRuns;
}

bool ClapGui::isApiSupported (const char* api, bool isFloating) const
{
    return isX11 (api) && !isFloating && canServiceEvents() && processor.hasEditor();
}

bool ClapGui::preferredApi (const char** api, bool* isFloating) const
{
    if (api == nullptr || isFloating == nullptr || !isApiSupported (CLAP_WINDOW_API_X11, false))
        return false;

    *api = CLAP_WINDOW_API_X11;
    *isFloating = false;
    return true;
}

bool ClapGui::create (const char* api, bool isFloating)
{
    // One editor exists at a time; a second create fails until destroy has run.
    if (editor != nullptr || !isApiSupported (api, isFloating))
        return false;

    // The watch starts before the editor is made, so descriptors that JUCE opens for its windows
    // reach the host as they appear.
    if (hostFds != nullptr)
        fdWatch = std::make_unique<ClapFdWatch> (host, *hostFds);

    frame = std::make_unique<Frame> (*this);
    // The editor is owned here from now on, and destroy must tell the processor before deleting
    // it.
    editor.reset (processor.createEditorIfNeeded());

    if (editor == nullptr)
    {
        // Removes the frame and the watch made above, so a failed create leaves nothing behind and
        // can be tried again.
        destroy();
        return false;
    }

    // Adding, placing and scaling the editor changes its bounds; the flag keeps those changes from
    // being taken for a resize by the editor itself.
    const juce::ScopedValueSetter<bool> fromHost (isResizingFromHost, true);
    frame->addAndMakeVisible (editor.get());
    editor->setTopLeftPosition (0, 0);
    applyEditorScale();
    return true;
}

void ClapGui::destroy()
{
    if (editor != nullptr)
    {
        // Open menus are windows of their own and may belong to the editor, so they are closed
        // while it still exists.
        juce::PopupMenu::dismissAllActiveMenus();
        // JUCE requires the processor to be told before its editor is deleted; otherwise it would
        // keep a dangling pointer to it as the active editor.
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }

    // Its window goes with it, before the host's parent window does.
    frame.reset();
    fdWatch.reset();
    isParented = false;
    // Zero means that the host has set no scale, so the next editor starts at its normal size.
    hostScale = 0.0;
}

//==============================================================================
double ClapGui::pixelsPerUnit() const
{
    // The window's own factors count once it has a peer. Before that the primary display stands in
    // for it, so the value can change when the frame gets its parent.
    if (frame != nullptr)
        if (auto* peer = frame->getPeer())
            return peer->getPlatformScaleFactor() * static_cast<double> (juce::Desktop::getInstance().getGlobalScaleFactor());

    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale;

    return 1.0;
}

// The host's scale replaces the display scale JUCE applies to the window.
double ClapGui::editorScale() const
{
    // With a host scale of 2 and 1.5 pixels to a unit, the editor is scaled by 1.333: 600 units
    // wide makes a frame of 800, which covers 1200 pixels, twice the editor's 600.
    return hostScale > 0.0 ? hostScale / pixelsPerUnit() : 1.0;
}

void ClapGui::applyEditorScale()
{
    if (editor == nullptr)
        return;

    const juce::ScopedValueSetter<bool> fromHost (isResizingFromHost, true);
    editor->setScaleFactor (static_cast<float> (editorScale()));

    // Width and height are in the editor's own units, without the scale factor; frameSizeFor
    // applies it for the frame.
    resizeFrame ({editor->getWidth(), editor->getHeight()});
}

// The whole frame is repainted: JUCE leaves a grown desktop window to the X
// server's expose events, and those alone left the new part unpainted.
void ClapGui::resizeFrame (juce::Point<int> editorSize)
{
    const auto size = frameSizeFor (editorSize);
    frame->setSize (size.x, size.y);
    frame->repaint();
}

juce::Point<int> ClapGui::frameSizeFor (juce::Point<int> editorSize) const
{
    const auto scale = editorScale();
    return {juce::roundToInt (editorSize.x * scale), juce::roundToInt (editorSize.y * scale)};
}

juce::Point<int> ClapGui::hostSizeFor (juce::Point<int> editorSize) const
{
    // Rounding happens twice, first to the frame's whole units and then to pixels, so the result
    // follows the size the frame really gets.
    const auto frameSize = frameSizeFor (editorSize);
    const auto pixels = pixelsPerUnit();
    return {juce::roundToInt (frameSize.x * pixels), juce::roundToInt (frameSize.y * pixels)};
}

// The editor size nearest to a host size that the editor's limits and aspect
// allow, found as JUCE's VST3 wrapper checks a host's size.
juce::Point<int> ClapGui::editorSizeForHost (uint32_t width, uint32_t height) const
{
    const juce::Point<int> current{editor->getWidth(), editor->getHeight()};
    const auto* constrainer = editor->getConstrainer();

    // Without resizing or limits the present size is the only one allowed, whatever the host
    // proposes.
    if (!editor->isResizable() || constrainer == nullptr)
        return current;

    // This is the number of host pixels in one editor unit. The limits below are in editor units,
    // so the host's size is divided by it before it is compared.
    const auto toEditor = editorScale() * pixelsPerUnit();
    const auto minW = static_cast<double> (constrainer->getMinimumWidth());
    const auto maxW = static_cast<double> (constrainer->getMaximumWidth());
    const auto minH = static_cast<double> (constrainer->getMinimumHeight());
    const auto maxH = static_cast<double> (constrainer->getMaximumHeight());

    auto w = juce::jlimit (minW, maxW, static_cast<double> (width) / toEditor);
    auto h = juce::jlimit (minH, maxH, static_cast<double> (height) / toEditor);

    if (const auto aspect = constrainer->getFixedAspectRatio(); aspect > 0.0)
    {
        // Too wide for the aspect, so the height stays and the width shrinks: 1200 by 600 at an
        // aspect of 1.5 becomes 900 by 600.
        if (w / h > aspect)
        {
            w = h * aspect;

            // The corrected side may now break its own limit. It is then held there and the other
            // side follows: with a minimum width of 1000, the 900 above becomes 1000 and the
            // height 667.
            if (w < minW || w > maxW)
            {
                w = juce::jlimit (minW, maxW, w);
                h = w / aspect;
            }
        }
        else
        {
            // Too tall, or already exact: the width stays and the height follows, so 900 by 900 at
            // an aspect of 1.5 becomes 900 by 600.
            h = w / aspect;

            if (h < minH || h > maxH)
            {
                h = juce::jlimit (minH, maxH, h);
                w = h * aspect;
            }
        }
    }

    return {juce::roundToInt (w), juce::roundToInt (h)};
}

//==============================================================================
bool ClapGui::setScale (double scale)
{
    // The scale belongs to the open editor: it is refused before create and forgotten by destroy.
    // NaN and infinity are refused too.
    if (editor == nullptr || !std::isfinite (scale) || scale < minHostScale || scale > maxHostScale)
        return false;

    hostScale = scale;
    applyEditorScale();
    return true;
}

bool ClapGui::getSize (uint32_t* width, uint32_t* height) const
{
    if (editor == nullptr || width == nullptr || height == nullptr)
        return false;

    const auto size = hostSizeFor ({editor->getWidth(), editor->getHeight()});
    *width = toPixels (size.x);
    *height = toPixels (size.y);
    return true;
}

bool ClapGui::canResize() const
{
    // resizeHints, adjustSize and setSize use the editor without a check of their own, and
    // resizeHints its constrainer too, so they depend on this answer.
    return editor != nullptr && editor->isResizable() && editor->getConstrainer() != nullptr;
}

bool ClapGui::resizeHints (clap_gui_resize_hints* hints) const
{
    if (hints == nullptr || !canResize())
        return false;

    *hints = {};
    hints->can_resize_horizontally = true;
    hints->can_resize_vertically = true;

    // Without a fixed aspect the cleared hints already say that no ratio has to be kept.
    if (const auto aspect = editor->getConstrainer()->getFixedAspectRatio(); aspect > 0.0)
    {
        const auto ratio = wholeRatio (aspect);
        hints->preserve_aspect_ratio = true;
        hints->aspect_ratio_width = toPixels (ratio.x);
        hints->aspect_ratio_height = toPixels (ratio.y);
    }

    return true;
}

bool ClapGui::adjustSize (uint32_t* width, uint32_t* height) const
{
    if (width == nullptr || height == nullptr || !canResize())
        return false;

    // The proposed pixels go to the nearest allowed editor size and back to pixels. Nothing is
    // resized here; the host only learns what would fit.
    const auto size = hostSizeFor (editorSizeForHost (*width, *height));
    *width = toPixels (size.x);
    *height = toPixels (size.y);
    return true;
}

// A size off the limits or the aspect is replaced by the nearest one allowed;
// the answer says whether the host got the size it asked for.
bool ClapGui::setSize (uint32_t width, uint32_t height)
{
    if (!canResize())
        return false;

    const auto editorSize = editorSizeForHost (width, height);

    {
        // Holds for both changes below, so the host's own resize is not answered with a resize
        // request. The flag gets its former value back when the block ends.
        const juce::ScopedValueSetter<bool> fromHost (isResizingFromHost, true);
        editor->setSize (editorSize.x, editorSize.y);
        resizeFrame (editorSize);
    }

    const auto result = hostSizeFor (editorSize);
    // A request for 1200 by 600 that the aspect turns into 900 by 600 answers false, although the
    // editor now has that size.
    return toPixels (result.x) == width && toPixels (result.y) == height;
}

// Handles a resize that the editor started: the frame is fitted around it first, and then the host
// is asked to make room. Before the frame has a parent no request is sent.
void ClapGui::editorResizedItself()
{
    if (isResizingFromHost || editor == nullptr)
        return;

    const juce::Point<int> editorSize{editor->getWidth(), editor->getHeight()};
    resizeFrame (editorSize);

    const auto pixels = hostSizeFor (editorSize);

    if (isParented && hostGui != nullptr && hostGui->request_resize != nullptr)
        hostGui->request_resize (&host, toPixels (pixels.x), toPixels (pixels.y));
}

//==============================================================================
// The frame becomes a child window of the host's, as JUCE's VST3 wrapper
// embeds its editor on Linux.
bool ClapGui::setParent (const clap_window* window)
{
    if (editor == nullptr || window == nullptr || !isX11 (window->api) || window->x11 == 0)
        return false;

    // A repeated call moves the frame, so it leaves its former parent window first.
    if (frame->isOnDesktop())
        frame->removeFromDesktop();

    frame->setTopLeftPosition (0, 0);
    // No style flags are given, so the frame has no title bar or border, and the host's X11 window
    // id goes in as the native parent.
    frame->addToDesktop (0, reinterpret_cast<void*> (window->x11));

    if (frame->getPeer() == nullptr)
        return false;

    isParented = true;
    // The new peer may have another scale factor than the display assumed so far, so the scale and
    // frame size are worked out again before the frame is shown.
    applyEditorScale();
    frame->setVisible (true);
    return true;
}

// Floating windows are not offered.
bool ClapGui::setTransient (const clap_window*)
{
    return false;
}

void ClapGui::suggestTitle (const char*)
{
}

bool ClapGui::show()
{
    // isParented also stands for an existing frame: setParent sets it once the frame has a peer,
    // and destroy clears it along with the frame.
    if (!isParented)
        return false;

    frame->setVisible (true);
    return true;
}

bool ClapGui::hide()
{
    if (!isParented)
        return false;

    frame->setVisible (false);
    return true;
}

void ClapGui::onFd (int fd, clap_posix_fd_flags)
{
    // No watch exists while no editor is open or when the host has no descriptor support, and a
    // late report is then dropped.
    if (fdWatch != nullptr)
        fdWatch->onFd (fd);
}
