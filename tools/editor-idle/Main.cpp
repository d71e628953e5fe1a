// halcyra-editor-idle: how much CPU an open, untouched editor costs. Loads a
// built plug-in file through the host kit, shows its editor in a desktop
// window, and compares the process's CPU time (getrusage) over a stretch of
// the message loop with the editor open against the same stretch without it.
// Run it under a display (xvfb-run) with HOME pointing where the plug-in may
// write its settings.

#include "tools/hostkit/PluginHost.h"
#include "tools/hostkit/XErrorHandler.h"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
double cpuSeconds()
{
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t)
    { return static_cast<double> (t.tv_sec) + static_cast<double> (t.tv_usec) * 1.0e-6; };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

// A host's own slow UI timer; it also ends each wait of the loop below
// when nothing else happens.
struct HostTick final : juce::Timer
{
    HostTick() { startTimer (250); }
    ~HostTick() override { stopTimer(); }
    void timerCallback() override {}
};

// Runs the message loop as a host's idle main thread does (blocking until
// the next event) and returns the CPU share of one core it took.
double loopCpuShare (double seconds)
{
    const HostTick tick;
    const auto startCpu = cpuSeconds();
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    const auto endMs = startMs + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < endMs)
        juce::dispatchNextMessageOnSystemQueue (false);
    const auto wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    return (cpuSeconds() - startCpu) / wallSeconds;
}

class PluginWindow final : public juce::Component
{
public:
    explicit PluginWindow (juce::AudioProcessorEditor* e)
        : editor (e)
    {
        setOpaque (true);
        setSize (editor->getWidth(), editor->getHeight());
        addToDesktop (0);
        addAndMakeVisible (*editor);
        setVisible (true);
    }

    ~PluginWindow() override
    {
        removeChildComponent (editor.get());
        editor.reset();
        removeFromDesktop();
    }

    void childBoundsChanged (juce::Component*) override { setSize (editor->getWidth(), editor->getHeight()); }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

int usage()
{
    std::fprintf (stderr, "usage: halcyra-editor-idle --plugin FILE [--seconds N]\n");
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::String pluginPath;
    double seconds = 10.0;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);
        if (option == "--plugin")
            pluginPath = argv[i + 1];
        else if (option == "--seconds")
            seconds = juce::jlimit (1.0, 600.0, juce::String (argv[i + 1]).getDoubleValue());
        else
            return usage();
    }
    if (pluginPath.isEmpty())
        return usage();

    hostkit::installXErrorHandler();
    juce::ScopedJuceInitialiser_GUI gui;

    hostkit::PluginHost host;
    auto plugin = host.load (juce::File::getCurrentWorkingDirectory().getChildFile (pluginPath), 48000.0, 512);
    if (plugin.instance == nullptr)
    {
        std::fprintf (stderr, "%s\n", plugin.error.toRawUTF8());
        return 1;
    }
    std::printf ("%s\n", hostkit::describe (plugin).toRawUTF8());

    const auto withoutEditor = loopCpuShare (seconds);

    auto* editor = plugin.instance->createEditorIfNeeded();
    if (editor == nullptr)
    {
        std::fprintf (stderr, "the plug-in has no editor\n");
        return 1;
    }
    auto window = std::make_unique<PluginWindow> (editor);

    // Opening, first paints and the delayed settings save, then idle.
    loopCpuShare (3.0);
    const auto withEditor = loopCpuShare (seconds);
    window.reset();

    std::printf ("Idle over %.0f s: %.3f%% of one core with the editor open, %.3f%% without; the editor's share %.3f%%\n", seconds,
                 withEditor * 100.0, withoutEditor * 100.0, (withEditor - withoutEditor) * 100.0);
    return 0;
}
