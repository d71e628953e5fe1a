/*
 * Loads the plug-in library and plays the host's side of CLAP for the tests. EntryUse brackets the
 * library's init and deinit, Instance creates and drives one plug-in, and TestHost answers its
 * calls, recording many of them for tests to inspect. The event lists and memory streams wrap
 * plain C structs whose callbacks find their object through a context pointer, so none of these
 * objects may move while the plug-in holds that struct. Timers and file descriptors are only
 * recorded; Instance::serviceEvents fires them. Audio-thread calls go through
 * TestHost::onAudioThread, which runs each on a short-lived thread.
 */
#include "ClapTestHost.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace clapTest
{
namespace
{
using namespace clapabi;

struct Library
{
    Library()
    {
        // RTLD_LOCAL keeps the library's symbols, its own JUCE among them, from resolving
        // references in libraries loaded later; RTLD_NOW makes unresolved symbols fail here and
        // not at a first call.
        handle = dlopen (HALCYRA_CLAP_FILE, RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            throw std::runtime_error (std::string ("cannot load " HALCYRA_CLAP_FILE ": ") + dlerror());

        symbol = static_cast<const clap_plugin_entry*> (dlsym (handle, "clap_entry"));

        if (symbol == nullptr)
            throw std::runtime_error ("no clap_entry in " HALCYRA_CLAP_FILE);
    }

    void* handle = nullptr;
    const clap_plugin_entry* symbol = nullptr;
};
} // namespace

const clap_plugin_entry& entry()
{
    // Loaded once and never unloaded: the plug-in's JUCE copy keeps its
    // process-wide objects until exit, as in a host that keeps plug-ins loaded.
    static const Library library;
    return *library.symbol;
}

const char* libraryPath()
{
    return HALCYRA_CLAP_FILE;
}

// If init fails the constructor throws, so the destructor does not run and no unmatched deinit is
// sent.
EntryUse::EntryUse()
{
    if (!entry().init (libraryPath()))
        throw std::runtime_error ("clap_entry.init failed");
}

EntryUse::~EntryUse()
{
    entry().deinit();
}

const clap_plugin_factory* EntryUse::factory() const
{
    return static_cast<const clap_plugin_factory*> (entry().get_factory (CLAP_PLUGIN_FACTORY_ID));
}

//==============================================================================
TestHost::TestHost()
    : TestHost (Options{}) {}

TestHost::TestHost (Options optionsToUse)
    : options (optionsToUse)
{
    host.clap_version = clapVersion;
    // The callbacks take no captures, so from() recovers the object through this pointer; a copied
    // or moved host would still point at the old one.
    host.host_data = this;
    host.name = "Halcyra test host";
    host.vendor = "Brindlemax";
    host.url = "";
    host.version = "1";
    host.get_extension = getExtension;
    host.request_restart = [] (const clap_host* h)
    { ++from (h).restartRequests; };
    host.request_process = [] (const clap_host*) {};
    host.request_callback = [] (const clap_host* h)
    { ++from (h).callbackRequests; };
}

TestHost& TestHost::from (const clap_host* h)
{
    return *static_cast<TestHost*> (h->host_data);
}

// The tables are static, so the pointers stay valid after the return and are shared by all hosts;
// the callbacks reach the right host through their argument. An option that is off yields null, as
// for an extension the host lacks.
const void* TestHost::getExtension (const clap_host* h, const char* id)
{
    static const clap_host_thread_check threadCheck{
        [] (const clap_host* hh)
        { return std::this_thread::get_id() == from (hh).mainThread; },
        [] (const clap_host* hh)
        { return std::this_thread::get_id() == from (hh).audioThread.load(); },
    };

    static const clap_host_params params{
        [] (const clap_host* hh, uint32_t flags)
        { from (hh).rescans.push_back (flags); },
        [] (const clap_host*, clap_id, uint32_t) {},
        [] (const clap_host* hh)
        { ++from (hh).flushRequests; },
    };

    static const clap_host_timer_support timerSupport{
        [] (const clap_host* hh, uint32_t periodMs, clap_id* timerId)
        {
            auto& self = from (hh);
            *timerId = self.nextTimerId++;
            self.timers[*timerId] = periodMs;
            return true;
        },
        [] (const clap_host* hh, clap_id timerId)
        {
            auto& self = from (hh);
            // Recorded even for an unknown id, while the answer is true only if a timer was really
            // removed, so a repeated unregister is visible twice and returns false the second
            // time.
            self.unregisteredTimers.push_back (timerId);
            return self.timers.erase (timerId) == 1;
        },
    };

    static const clap_host_posix_fd_support fdSupport{
        [] (const clap_host* hh, int fd, clap_posix_fd_flags flags)
        { return from (hh).fds.emplace (fd, flags).second; },
        [] (const clap_host* hh, int fd, clap_posix_fd_flags flags)
        {
            auto& watched = from (hh).fds;
            const auto found = watched.find (fd);

            if (found == watched.end())
                return false;

            found->second = flags;
            return true;
        },
        [] (const clap_host* hh, int fd)
        { return from (hh).fds.erase (fd) == 1; },
    };

    static const clap_host_gui gui{
        [] (const clap_host*) {},
        [] (const clap_host* hh, uint32_t width, uint32_t height)
        {
            from (hh).resizeRequests.emplace_back (width, height);
            return true;
        },
        [] (const clap_host*)
        { return false; },
        [] (const clap_host*)
        { return false; },
        [] (const clap_host*, bool) {},
    };

    const auto& self = from (h);

    if (std::strcmp (id, CLAP_EXT_POSIX_FD_SUPPORT) == 0)
        return self.options.fds ? &fdSupport : nullptr;

    if (std::strcmp (id, CLAP_EXT_GUI) == 0)
        return self.options.gui ? &gui : nullptr;

    if (std::strcmp (id, CLAP_EXT_THREAD_CHECK) == 0)
        return self.options.threadCheck ? &threadCheck : nullptr;

    if (std::strcmp (id, CLAP_EXT_PARAMS) == 0)
        return &params;

    if (std::strcmp (id, CLAP_EXT_TIMER_SUPPORT) == 0)
        return self.options.timers ? &timerSupport : nullptr;

    return nullptr;
}

// Marks a new thread as the audio thread for the length of one call, so thread checks made inside
// it answer true. The id is cleared before the thread ends because the system may reuse it.
// Joining makes the call synchronous, so the callable may capture locals by reference; an
// exception escaping it would terminate the program.
void TestHost::onAudioThread (const std::function<void()>& call)
{
    std::thread thread ([this, &call]
                        {
        audioThread.store (std::this_thread::get_id());
        call();
        audioThread.store (std::thread::id {}); });
    thread.join();
}

void TestHost::onOtherThread (const std::function<void()>& call)
{
    std::thread thread (call);
    thread.join();
}

//==============================================================================
EventList::EventList()
{
    list.ctx = this;
    list.size = [] (const clap_input_events* l)
    {
        return static_cast<uint32_t> (static_cast<const EventList*> (l->ctx)->events.size());
    };
    list.get = [] (const clap_input_events* l, uint32_t index) -> const clap_event_header*
    {
        const auto& all = static_cast<const EventList*> (l->ctx)->events;
        return index < all.size() ? reinterpret_cast<const clap_event_header*> (all[index].data()) : nullptr;
    };
}

EventList& EventList::paramValue (uint32_t time, clap_id id, double value)
{
    clap_event_param_value event{};
    event.header = {sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = id;
    // -1 in the note, port, channel and key fields matches everything, so the value applies to the
    // whole parameter and not to one voice.
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    return raw (event.header);
}

EventList& EventList::raw (const clap_event_header& header)
{
    // The header must be the first member of a complete event, since header.size bytes are copied
    // from its address. Events keep the order of the calls; nothing sorts them by time.
    const auto* bytes = reinterpret_cast<const unsigned char*> (&header);
    events.emplace_back (bytes, bytes + header.size);
    return *this;
}

EventSink::EventSink()
{
    list.ctx = this;
    list.try_push = [] (const clap_output_events* l, const clap_event_header* event)
    {
        const auto* bytes = reinterpret_cast<const unsigned char*> (event);
        static_cast<EventSink*> (l->ctx)->events.emplace_back (bytes, bytes + event->size);
        return true;
    };
}

MemoryOut::MemoryOut (int64_t maxPerCallToUse)
    : maxPerCall (maxPerCallToUse)
{
    stream.ctx = this;
    stream.write = [] (const clap_ostream* s, const void* buffer, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<MemoryOut*> (s->ctx);

        // Tested before the cast below, which would turn -1 into the largest uint64_t and so
        // accept everything.
        if (self.maxPerCall < 0)
            return -1;

        const auto count = std::min<uint64_t> (size, static_cast<uint64_t> (self.maxPerCall));
        const auto* source = static_cast<const char*> (buffer);
        self.bytes.insert (self.bytes.end(), source, source + count);
        return static_cast<int64_t> (count);
    };
}

MemoryIn::MemoryIn (std::vector<char> bytesToRead, int64_t maxPerCallToUse)
    : bytes (std::move (bytesToRead)), maxPerCall (maxPerCallToUse)
{
    stream.ctx = this;
    stream.read = [] (const clap_istream* s, void* buffer, uint64_t size) -> int64_t
    {
        auto& self = *static_cast<MemoryIn*> (s->ctx);

        if (self.forceAnswer)
            return self.forcedAnswer;

        const auto left = static_cast<uint64_t> (self.bytes.size() - self.position);
        // With 5 bytes and a limit of 2, successive reads give 2, 2, 1 and then 0, which marks the
        // end of the stream.
        const auto count = std::min ({size, left, static_cast<uint64_t> (self.maxPerCall)});
        if (count > 0)
            std::memcpy (buffer, self.bytes.data() + self.position, count);

        self.position += count;
        return static_cast<int64_t> (count);
    };
}

//==============================================================================
Instance::Instance (TestHost& hostToUse)
    : host (hostToUse)
{
    const auto* factory = entryUse.factory();

    if (factory == nullptr)
        throw std::runtime_error ("no plug-in factory");

    plugin = factory->create_plugin (factory, host.get(), "com.Brindlemax.Halcyra");

    if (plugin == nullptr)
        throw std::runtime_error ("create_plugin failed");

    if (!plugin->init (plugin))
    {
        // The constructor has not finished, so ~Instance will not run; the plug-in has to be
        // destroyed here.
        plugin->destroy (plugin);
        throw std::runtime_error ("init failed");
    }
}

Instance::~Instance()
{
    destroyNow();
}

void Instance::destroyNow()
{
    if (plugin != nullptr)
        plugin->destroy (plugin);

    plugin = nullptr;
}

// Does one round of a host's main loop: polls the registered descriptors, then fires each timer
// once, whatever its period. Descriptors and timer ids are copied first, since a callback may
// register or unregister and so change the host's maps during iteration.
void Instance::serviceEvents (int timeoutMs)
{
    std::vector<pollfd> watched;

    for (const auto& [fd, flags] : host.fds)
    {
        short events = 0;

        if ((flags & CLAP_POSIX_FD_READ) != 0)
            events |= POLLIN;

        if ((flags & CLAP_POSIX_FD_WRITE) != 0)
            events |= POLLOUT;

        watched.push_back ({fd, events, 0});
    }

    if (poll (watched.data(), watched.size(), timeoutMs) > 0)
    {
        const auto* fdSupport = static_cast<const clap_plugin_posix_fd_support*> (plugin->get_extension (plugin, CLAP_EXT_POSIX_FD_SUPPORT));

        for (const auto& entry : watched)
        {
            // An earlier on_fd call in this round may have unregistered the descriptor.
            if (entry.revents == 0 || host.fds.count (entry.fd) == 0)
                continue;

            clap_posix_fd_flags flags = 0;

            if ((entry.revents & POLLIN) != 0)
                flags |= CLAP_POSIX_FD_READ;

            if ((entry.revents & POLLOUT) != 0)
                flags |= CLAP_POSIX_FD_WRITE;

            if ((entry.revents & (POLLERR | POLLHUP)) != 0)
                flags |= CLAP_POSIX_FD_ERROR;

            fdSupport->on_fd (plugin, entry.fd, flags);
        }
    }

    if (const auto* timerSupport = static_cast<const clap_plugin_timer_support*> (plugin->get_extension (plugin, CLAP_EXT_TIMER_SUPPORT)))
    {
        std::vector<clap_id> ids;

        for (const auto& entry : host.timers)
            ids.push_back (entry.first);

        for (const auto id : ids)
            timerSupport->on_timer (plugin, id);
    }
}

double Instance::value (clap_id id) const
{
    // Stays -1 if get_value fails without writing, so the caller gets a value outside the 0 to 1
    // range. The check is non-fatal because ASSERT macros cannot be used in a function that
    // returns a value.
    double v = -1.0;
    EXPECT_TRUE (params().get_value (plugin, id, &v)) << "param id " << id;
    return v;
}

std::vector<char> Instance::save() const
{
    MemoryOut out;
    EXPECT_TRUE (state().save (plugin, out.get()));
    return out.bytes;
}

// Activates on the calling thread and then starts processing on the audio thread, the order and
// threads CLAP prescribes. A failed ASSERT returns only from this method; the calling test goes
// on.
void Instance::start (double sampleRate, uint32_t maxFrames)
{
    ASSERT_TRUE (plugin->activate (plugin, sampleRate, 1, maxFrames));

    bool started = false;
    host.onAudioThread ([&]
                        { started = plugin->start_processing (plugin); });
    ASSERT_TRUE (started);
}

clap_process_status Instance::process (const std::vector<std::vector<float>>& inputs,
                                       std::vector<std::vector<float>>& outputs,
                                       const EventList& events,
                                       EventSink* outEvents)
{
    // The first input channel sets the frame count for all, so the channels must be of equal
    // length.
    const auto frames = inputs.empty() ? 0 : inputs.front().size();

    std::vector<float*> inPointers;
    // data32 takes non-const pointers, so the plug-in gets a copy and the caller's input survives.
    std::vector<std::vector<float>> inCopy = inputs;

    for (auto& channel : inCopy)
        inPointers.push_back (channel.data());

    std::vector<float*> outPointers;

    for (auto& channel : outputs)
    {
        channel.assign (frames, 0.0f);
        outPointers.push_back (channel.data());
    }

    clap_audio_buffer in{};
    in.data32 = inPointers.data();
    in.channel_count = static_cast<uint32_t> (inPointers.size());

    clap_audio_buffer out{};
    out.data32 = outPointers.data();
    out.channel_count = static_cast<uint32_t> (outPointers.size());

    EventSink sink;

    clap_process data{};
    data.steady_time = -1;
    data.frames_count = static_cast<uint32_t> (frames);
    data.audio_inputs = &in;
    data.audio_outputs = &out;
    data.audio_inputs_count = 1;
    data.audio_outputs_count = 1;
    data.in_events = events.get();
    data.out_events = outEvents != nullptr ? outEvents->get() : sink.get();

    clap_process_status status = CLAP_PROCESS_ERROR;
    host.onAudioThread ([&]
                        { status = plugin->process (plugin, &data); });
    return status;
}

// Hashes the decimal text of the index the way JUCE does, multiplying by 31 and adding each
// character: 0 becomes 48 and 10 becomes 49 * 31 + 48 = 1567. The id is thus not the index.
clap_id paramId (int index)
{
    return static_cast<clap_id> (juce::String (index).hashCode());
}
} // namespace clapTest
