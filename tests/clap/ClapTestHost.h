#pragma once

#include "plugin/clap/ClapAbi.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <thread>
#include <vector>

// A small CLAP host written against our own ABI declarations. It loads the
// built Halcyra.clap from the build tree once per test run and drives it the
// way a DAW does, recording what the plug-in asks of it.
namespace clapTest
{
// The loaded library's entry; the library stays loaded until the run ends.
const clapabi::clap_plugin_entry& entry();
const char* libraryPath();

// Holds one init of the entry for its lifetime.
struct EntryUse
{
    EntryUse();
    ~EntryUse();

    const clapabi::clap_plugin_factory* factory() const;
};

class TestHost
{
public:
    struct Options
    {
        bool threadCheck = true;
        bool timers = true;
        bool fds = true;
        bool gui = true;
    };

    TestHost();
    explicit TestHost (Options);

    const clapabi::clap_host* get() const noexcept { return &host; }

    // Runs call on a fresh thread that the host names its audio thread.
    void onAudioThread (const std::function<void()>& call);

    // Runs call on a fresh thread that is neither main nor audio thread.
    static void onOtherThread (const std::function<void()>& call);

    std::vector<uint32_t> rescans;
    int flushRequests = 0;
    int callbackRequests = 0;
    int restartRequests = 0;
    std::map<clapabi::clap_id, uint32_t> timers; // id -> period in ms
    std::vector<clapabi::clap_id> unregisteredTimers;
    std::map<int, clapabi::clap_posix_fd_flags> fds; // watched descriptors
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;

private:
    static TestHost& from (const clapabi::clap_host*);
    static const void* getExtension (const clapabi::clap_host*, const char* id);

    Options options;
    clapabi::clap_host host{};
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<std::thread::id> audioThread{};
    clapabi::clap_id nextTimerId = 7;
};

// Input events for process or flush, sorted by the caller.
class EventList
{
public:
    EventList();
    EventList (const EventList&) = delete;
    EventList& operator= (const EventList&) = delete;

    EventList& paramValue (uint32_t time, clapabi::clap_id id, double value);
    // Any other event; the list keeps a copy of its bytes.
    EventList& raw (const clapabi::clap_event_header& header);

    const clapabi::clap_input_events* get() const noexcept { return &list; }

private:
    std::vector<std::vector<unsigned char>> events;
    clapabi::clap_input_events list{};
};

// Output events the plug-in pushes.
class EventSink
{
public:
    EventSink();
    EventSink (const EventSink&) = delete;
    EventSink& operator= (const EventSink&) = delete;

    const clapabi::clap_output_events* get() const noexcept { return &list; }

    std::vector<std::vector<unsigned char>> events;

private:
    clapabi::clap_output_events list{};
};

// A state stream into memory. maxPerCall limits each write; a negative
// answer makes every write fail.
class MemoryOut
{
public:
    explicit MemoryOut (int64_t maxPerCallToUse = INT64_MAX);
    MemoryOut (const MemoryOut&) = delete;
    MemoryOut& operator= (const MemoryOut&) = delete;

    const clapabi::clap_ostream* get() const noexcept { return &stream; }

    std::vector<char> bytes;

private:
    int64_t maxPerCall;
    clapabi::clap_ostream stream{};
};

// A state stream out of memory; `answer` replaces every read's result when set.
class MemoryIn
{
public:
    explicit MemoryIn (std::vector<char> bytesToRead, int64_t maxPerCallToUse = INT64_MAX);
    MemoryIn (const MemoryIn&) = delete;
    MemoryIn& operator= (const MemoryIn&) = delete;

    const clapabi::clap_istream* get() const noexcept { return &stream; }

    int64_t forcedAnswer = 0;
    bool forceAnswer = false;

private:
    std::vector<char> bytes;
    size_t position = 0;
    int64_t maxPerCall;
    clapabi::clap_istream stream{};
};

// One plug-in instance created and initialised on the calling (main) thread.
class Instance
{
public:
    explicit Instance (TestHost&);
    ~Instance();

    Instance (const Instance&) = delete;
    Instance& operator= (const Instance&) = delete;

    const clapabi::clap_plugin* operator->() const noexcept { return plugin; }
    const clapabi::clap_plugin* get() const noexcept { return plugin; }

    template <typename Extension>
    const Extension& extension (const char* id) const
    {
        return *static_cast<const Extension*> (plugin->get_extension (plugin, id));
    }

    const clapabi::clap_plugin_params& params() const { return extension<clapabi::clap_plugin_params> (clapabi::CLAP_EXT_PARAMS); }
    const clapabi::clap_plugin_state& state() const { return extension<clapabi::clap_plugin_state> (clapabi::CLAP_EXT_STATE); }

    double value (clapabi::clap_id id) const;
    std::vector<char> save() const;

    // Activates and starts processing (on the host's audio thread).
    void start (double sampleRate, uint32_t maxFrames);

    // Processes one block on the host's audio thread; inputs and outputs hold
    // one vector per channel. The plug-in's output events go to outEvents
    // when it is given.
    clapabi::clap_process_status process (const std::vector<std::vector<float>>& inputs,
                                          std::vector<std::vector<float>>& outputs,
                                          const EventList& events,
                                          EventSink* outEvents = nullptr);

    void destroyNow();

    // One round of the host's run loop on the main thread: waits up to
    // timeoutMs for a watched descriptor, reports the ready ones with on_fd,
    // then fires every registered timer.
    void serviceEvents (int timeoutMs);

    TestHost& host;
    EntryUse entryUse;

private:
    const clapabi::clap_plugin* plugin = nullptr;
};

// The id the plug-in gives the parameter of this index.
clapabi::clap_id paramId (int index);
} // namespace clapTest
