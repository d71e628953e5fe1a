#pragma once

#include "plugin/clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class ClapFdWatch;

// The plug-in's editor embedded in a host window on X11, behind the gui and
// posix-fd-support extensions. Main thread only; the owning instance checks
// the thread before every call and destroys this before its processor.
//
// JUCE's message queue, its timers and its X11 connection all wake through
// file descriptors. A host with posix-fd-support watches them for us and
// calls on_fd; a host with only timer-support gets them serviced from the
// instance's timer. A host with neither would leave the editor frozen, so it
// is refused an editor.
//
// Sizes given to the host are physical pixels: the editor's own size times
// the host's scale (set_scale), or times the display scale JUCE finds itself
// when the host gives none.
class ClapGui final
{
public:
    ClapGui (const clapabi::clap_host& host, juce::AudioProcessor& processor, bool hostTimerRuns);
    ~ClapGui();

    // The plug-in's gui and posix-fd-support extensions; null for other ids.
    static const void* extension (const char* id) noexcept;

    bool isApiSupported (const char* api, bool isFloating) const;
    bool preferredApi (const char** api, bool* isFloating) const;
    bool create (const char* api, bool isFloating);
    void destroy();
    bool setScale (double scale);
    bool getSize (uint32_t* width, uint32_t* height) const;
    bool canResize() const;
    bool resizeHints (clapabi::clap_gui_resize_hints* hints) const;
    bool adjustSize (uint32_t* width, uint32_t* height) const;
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (const clapabi::clap_window* window);
    bool setTransient (const clapabi::clap_window* window);
    void suggestTitle (const char* title);
    bool show();
    bool hide();
    void onFd (int fd, clapabi::clap_posix_fd_flags flags);

private:
    class Frame;

    bool canServiceEvents() const noexcept;
    double pixelsPerUnit() const;
    double editorScale() const;
    void applyEditorScale();
    void resizeFrame (juce::Point<int> editorSize);
    juce::Point<int> frameSizeFor (juce::Point<int> editorSize) const;
    juce::Point<int> hostSizeFor (juce::Point<int> editorSize) const;
    juce::Point<int> editorSizeForHost (uint32_t width, uint32_t height) const;
    void editorResizedItself();

    const clapabi::clap_host& host;
    juce::AudioProcessor& processor;
    const clapabi::clap_host_gui* hostGui = nullptr;
    const clapabi::clap_host_posix_fd_support* hostFds = nullptr;
    const bool hostTimerRuns;

    // 0 until the host sets its scale.
    double hostScale = 0.0;
    bool isParented = false;
    bool isResizingFromHost = false;

    std::unique_ptr<ClapFdWatch> fdWatch;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<juce::AudioProcessorEditor> editor;

    JUCE_DECLARE_NON_COPYABLE (ClapGui)
};
