// halcyra-editor-idle: how much CPU an open, untouched editor costs. Loads a
// built plug-in file through the host kit and measures, in alternating
// rounds, stretches of the message loop with the editor open in a host
// window, with no window, and with an empty host window of the editor's
// size; it prints each round and the medians.
//
// The process's CPU time comes from getrusage, each thread's from
// /proc/self/task/*/schedstat. While no editor is open JUCE runs the plug-in's
// own message thread, which polls every millisecond; it stops while the
// host's run loop drives an open editor. So the editor's own share is taken
// over the threads that run with it open (the closed-only threads left out
// of both sides), and the whole process's difference is printed beside it.
//
// Run it under a display (xvfb-run) with HOME pointing where the plug-in may
// write its settings. Lines on stderr mark each stretch, so a system-call
// trace (strace -f -tt) can be cut by stretch, and each stretch has a named
// function of its own in a profiler's call tree.

#include "tools/hostkit/PluginHost.h"
#include "tools/hostkit/XErrorHandler.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <vector>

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

// Seconds on a CPU so far, by thread id.
using ThreadTimes = std::map<int, double>;

ThreadTimes threadCpuSeconds()
{
    ThreadTimes times;
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
    {
        std::ifstream schedstat (entry.getFile().getChildFile ("schedstat").getFullPathName().toStdString());
        double runNanoseconds = 0.0;
        if (schedstat >> runNanoseconds)
            times[entry.getFile().getFileName().getIntValue()] = runNanoseconds * 1.0e-9;
    }
    return times;
}

juce::String threadName (int tid)
{
    const auto main = tid == static_cast<int> (getpid());
    const auto name = juce::File ("/proc/self/task").getChildFile (juce::String (tid)).getChildFile ("comm").loadFileAsString().trim();
    return main ? "main, " + name : name;
}

// A host's own slow UI timer; it also ends each wait of the loop below
// when nothing else happens.
struct HostTick final : juce::Timer
{
    HostTick() { startTimer (250); }
    ~HostTick() override { stopTimer(); }
    void timerCallback() override {}
};

// One stretch of the loop: the process's CPU share of one core, and each
// thread's CPU seconds in it.
struct Stretch
{
    double share = 0.0;
    double wallSeconds = 1.0;
    ThreadTimes threads;

    // The CPU share of the given threads only.
    double shareOf (const std::set<int>& tids) const
    {
        double sum = 0.0;
        for (const auto& [tid, cpu] : threads)
            if (tids.count (tid) > 0)
                sum += cpu;
        return sum / wallSeconds;
    }
};

// Runs the message loop as a host's idle main thread does (blocking until
// the next event).
Stretch loopCpu (double seconds)
{
    const HostTick tick;
    const auto startThreads = threadCpuSeconds();
    const auto startCpu = cpuSeconds();
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    const auto endMs = startMs + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < endMs)
        juce::dispatchNextMessageOnSystemQueue (false);

    Stretch stretch;
    stretch.wallSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    stretch.share = (cpuSeconds() - startCpu) / stretch.wallSeconds;
    for (const auto& [tid, cpu] : threadCpuSeconds())
    {
        const auto start = startThreads.find (tid);
        stretch.threads[tid] = cpu - (start != startThreads.end() ? start->second : 0.0);
    }
    return stretch;
}

// The host's window for the plug-in: with an editor in it, or empty at the
// editor's size (the host's own drawing and timers, without the plug-in's).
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

    explicit PluginWindow (juce::Rectangle<int> size)
    {
        setOpaque (true);
        setSize (size.getWidth(), size.getHeight());
        addToDesktop (0);
        setVisible (true);
    }

    ~PluginWindow() override
    {
        if (editor != nullptr)
            removeChildComponent (editor.get());
        editor.reset();
        removeFromDesktop();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    void childBoundsChanged (juce::Component*) override
    {
        if (editor != nullptr)
            setSize (editor->getWidth(), editor->getHeight());
    }

private:
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

// One round's three stretches.
struct Round
{
    Stretch editorOpen, noWindow, emptyWindow;

    // The threads that ran with the editor open; the plug-in's own message
    // thread is not among them.
    std::set<int> openThreads() const
    {
        std::set<int> tids;
        for (const auto& [tid, cpu] : editorOpen.threads)
            tids.insert (tid);
        return tids;
    }
};

// Out of line and each a body of its own, so that no two are folded into one.
[[gnu::noinline]] void idleWithEditorOpen (double seconds, Round& round)
{
    std::fprintf (stderr, "stretch begins: %s\n", "editor open");
    round.editorOpen = loopCpu (seconds);
    std::fprintf (stderr, "stretch ends\n");
}

[[gnu::noinline]] void idleWithEmptyWindow (double seconds, Round& round)
{
    std::fprintf (stderr, "stretch begins: %s\n", "empty window");
    round.emptyWindow = loopCpu (seconds);
    std::fprintf (stderr, "stretch ends\n");
}

[[gnu::noinline]] void idleWithoutWindow (double seconds, Round& round)
{
    std::fprintf (stderr, "stretch begins: %s\n", "no window");
    round.noWindow = loopCpu (seconds);
    std::fprintf (stderr, "stretch ends\n");
}

// Editor open, then no window, then an empty window of the editor's size.
// Each stretch follows a short settle (opening, first paints and the delayed
// settings save for the editor).
bool measureRound (juce::AudioPluginInstance& instance, double seconds, Round& round)
{
    auto* editor = instance.createEditorIfNeeded();
    if (editor == nullptr)
        return false;

    auto window = std::make_unique<PluginWindow> (editor);
    const auto size = window->getLocalBounds();
    loopCpu (3.0);
    idleWithEditorOpen (seconds, round);
    window.reset();

    loopCpu (1.0);
    idleWithoutWindow (seconds, round);

    window = std::make_unique<PluginWindow> (size);
    loopCpu (1.0);
    idleWithEmptyWindow (seconds, round);
    window.reset();
    return true;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

void printSummary (const char* what, std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    std::printf ("%s: median %.3f%%, from %.3f%% to %.3f%%\n", what, median (values) * 100.0, values.front() * 100.0, values.back() * 100.0);
}

int usage()
{
    std::fprintf (stderr, "usage: halcyra-editor-idle --plugin FILE [--seconds N] [--rounds R]\n");
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::String pluginPath;
    double seconds = 10.0;
    int rounds = 5;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const juce::String option (argv[i]);
        if (option == "--plugin")
            pluginPath = argv[i + 1];
        else if (option == "--seconds")
            seconds = juce::jlimit (1.0, 600.0, juce::String (argv[i + 1]).getDoubleValue());
        else if (option == "--rounds")
            rounds = juce::jlimit (1, 100, juce::String (argv[i + 1]).getIntValue());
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

    // The machine's own load drifts; rounds of alternating stretches and
    // their median keep a drift from reading as the editor's cost.
    std::vector<double> editorShares, processShares, withHostWindowShares;
    for (int r = 0; r < rounds; ++r)
    {
        Round round;
        if (!measureRound (*plugin.instance, seconds, round))
        {
            std::fprintf (stderr, "the plug-in has no editor\n");
            return 1;
        }
        const auto tids = round.openThreads();
        editorShares.push_back (round.editorOpen.shareOf (tids) - round.emptyWindow.shareOf (tids));
        processShares.push_back (round.editorOpen.share - round.emptyWindow.share);
        withHostWindowShares.push_back (round.editorOpen.share - round.noWindow.share);
        std::printf ("Round %d over %.0f s each: editor open %.3f%%, empty window %.3f%% (of it %.3f%% in threads that run only "
                     "while the editor is closed), no window %.3f%%; the editor's own share %.3f%%\n",
                     r + 1, seconds, round.editorOpen.share * 100.0, round.emptyWindow.share * 100.0,
                     (round.emptyWindow.share - round.emptyWindow.shareOf (tids)) * 100.0, round.noWindow.share * 100.0,
                     editorShares.back() * 100.0);
        for (const auto tid : tids)
        {
            const auto empty = round.emptyWindow.threads.find (tid);
            const auto emptyShare = empty != round.emptyWindow.threads.end() ? empty->second / round.emptyWindow.wallSeconds : 0.0;
            const auto openShare = round.editorOpen.threads.at (tid) / round.editorOpen.wallSeconds;
            std::printf ("  thread %d (%s): %.3f%% open, %.3f%% with the empty window\n", tid, threadName (tid).toRawUTF8(),
                         openShare * 100.0, emptyShare * 100.0);
        }
        std::fflush (stdout);
    }

    printSummary ("The editor's own share (open minus an empty host window, in the threads that run while it is open)", editorShares);
    printSummary ("The whole process, open minus an empty host window", processShares);
    printSummary ("The whole process, open minus no window", withHostWindowShares);
    return 0;
}
