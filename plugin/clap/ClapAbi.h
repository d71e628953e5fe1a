#pragma once

#include <cstddef>
#include <cstdint>

// Our declarations of the CLAP 1.1 C ABI: only the structures Halcyra's
// wrapper and its test host use. Struct and field names, field order and
// constant values follow the ABI's documentation, so each line can be checked
// against it; the layout checks at the end pin the sizes and offsets that a
// host compiled from the ABI expects on 64-bit Linux (natural alignment; the
// ABI's 8-byte packing changes nothing there). Function pointers use the
// platform's C calling convention.
namespace clapabi
{
extern "C"
{

    using clap_id = uint32_t;
    constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

    constexpr size_t CLAP_NAME_SIZE = 256;
    constexpr size_t CLAP_PATH_SIZE = 1024;

    struct clap_version
    {
        uint32_t major;
        uint32_t minor;
        uint32_t revision;
    };

    // Structs below hold a member named clap_version, which in C++ hides the type.
    using clap_version_t = clap_version;

    // The ABI version this plug-in is built against.
    constexpr clap_version clapVersion{1, 1, 8};

    // A host or plug-in of major version 1 or later speaks this ABI.
    constexpr bool clap_version_is_compatible (const clap_version& v) noexcept
    {
        return v.major >= 1;
    }

    //==============================================================================
    // Host

    struct clap_host
    {
        clap_version_t clap_version;
        void* host_data;
        const char* name;
        const char* vendor;
        const char* url;
        const char* version;

        // [thread-safe]
        const void* (*get_extension) (const clap_host* host, const char* extension_id);
        // [thread-safe]
        void (*request_restart) (const clap_host* host);
        // [thread-safe]
        void (*request_process) (const clap_host* host);
        // [thread-safe] the host answers with plugin->on_main_thread.
        void (*request_callback) (const clap_host* host);
    };

    //==============================================================================
    // Events

    struct clap_event_header
    {
        uint32_t size; // of the whole event, header included
        uint32_t time; // sample offset within the block
        uint16_t space_id;
        uint16_t type;
        uint32_t flags;
    };

    constexpr uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

    enum : uint32_t
    {
        CLAP_EVENT_IS_LIVE = 1u << 0,
        CLAP_EVENT_DONT_RECORD = 1u << 1,
    };

    enum : uint16_t
    {
        CLAP_EVENT_NOTE_ON = 0,
        CLAP_EVENT_NOTE_OFF = 1,
        CLAP_EVENT_NOTE_CHOKE = 2,
        CLAP_EVENT_NOTE_END = 3,
        CLAP_EVENT_NOTE_EXPRESSION = 4,
        CLAP_EVENT_PARAM_VALUE = 5,
        CLAP_EVENT_PARAM_MOD = 6,
        CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
        CLAP_EVENT_PARAM_GESTURE_END = 8,
        CLAP_EVENT_TRANSPORT = 9,
        CLAP_EVENT_MIDI = 10,
        CLAP_EVENT_MIDI_SYSEX = 11,
        CLAP_EVENT_MIDI2 = 12,
    };

    // A value of -1 in note_id, port_index, channel or key means "all".
    struct clap_event_param_value
    {
        clap_event_header header;
        clap_id param_id;
        void* cookie;
        int32_t note_id;
        int16_t port_index;
        int16_t channel;
        int16_t key;
        double value;
    };

    struct clap_event_param_gesture
    {
        clap_event_header header;
        clap_id param_id;
    };

    // Only passed by pointer; the wrapper does not read the transport.
    struct clap_event_transport;

    // Sorted by time. [audio-thread, or main-thread in params.flush]
    struct clap_input_events
    {
        void* ctx;
        uint32_t (*size) (const clap_input_events* list);
        const clap_event_header* (*get) (const clap_input_events* list, uint32_t index);
    };

    struct clap_output_events
    {
        void* ctx;
        // False when the host could not take the event.
        bool (*try_push) (const clap_output_events* list, const clap_event_header* event);
    };

    //==============================================================================
    // Process

    struct clap_audio_buffer
    {
        // Either data32 or data64 is set, per the port's sample size.
        float** data32;
        double** data64;
        uint32_t channel_count;
        uint32_t latency;
        uint64_t constant_mask; // bit n set: channel n holds one value throughout
    };

    using clap_process_status = int32_t;

    enum : clap_process_status
    {
        CLAP_PROCESS_ERROR = 0,
        CLAP_PROCESS_CONTINUE = 1,
        CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
        CLAP_PROCESS_TAIL = 3,
        CLAP_PROCESS_SLEEP = 4,
    };

    struct clap_process
    {
        int64_t steady_time; // -1 when unknown
        uint32_t frames_count;
        const clap_event_transport* transport;
        const clap_audio_buffer* audio_inputs;
        clap_audio_buffer* audio_outputs;
        uint32_t audio_inputs_count;
        uint32_t audio_outputs_count;
        const clap_input_events* in_events;
        const clap_output_events* out_events;
    };

    //==============================================================================
    // Plug-in

    struct clap_plugin_descriptor
    {
        clap_version_t clap_version;
        const char* id;
        const char* name;
        const char* vendor;
        const char* url;
        const char* manual_url;
        const char* support_url;
        const char* version;
        const char* description;
        const char* const* features; // ends with a null pointer
    };

    struct clap_plugin
    {
        const clap_plugin_descriptor* desc;
        void* plugin_data;

        // [main-thread]
        bool (*init) (const clap_plugin* plugin);
        // [main-thread]
        void (*destroy) (const clap_plugin* plugin);
        // [main-thread & !active]
        bool (*activate) (const clap_plugin* plugin, double sample_rate, uint32_t min_frames_count, uint32_t max_frames_count);
        // [main-thread & active]
        void (*deactivate) (const clap_plugin* plugin);
        // [audio-thread & active & !processing]
        bool (*start_processing) (const clap_plugin* plugin);
        // [audio-thread & active & processing]
        void (*stop_processing) (const clap_plugin* plugin);
        // [audio-thread & active]
        void (*reset) (const clap_plugin* plugin);
        // [audio-thread & active & processing]
        clap_process_status (*process) (const clap_plugin* plugin, const clap_process* process);
        // [thread-safe]
        const void* (*get_extension) (const clap_plugin* plugin, const char* id);
        // [main-thread]
        void (*on_main_thread) (const clap_plugin* plugin);
    };

    //==============================================================================
    // Entry and factory

    struct clap_plugin_entry
    {
        clap_version_t clap_version;
        bool (*init) (const char* plugin_path);
        void (*deinit)();
        const void* (*get_factory) (const char* factory_id);
    };

    constexpr char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

    struct clap_plugin_factory
    {
        uint32_t (*get_plugin_count) (const clap_plugin_factory* factory);
        const clap_plugin_descriptor* (*get_plugin_descriptor) (const clap_plugin_factory* factory, uint32_t index);
        // [main-thread]
        const clap_plugin* (*create_plugin) (const clap_plugin_factory* factory, const clap_host* host, const char* plugin_id);
    };

    constexpr char CLAP_PLUGIN_FEATURE_AUDIO_EFFECT[] = "audio-effect";
    constexpr char CLAP_PLUGIN_FEATURE_STEREO[] = "stereo";

    //==============================================================================
    // Extension: audio ports [main-thread]

    constexpr char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
    constexpr char CLAP_PORT_MONO[] = "mono";
    constexpr char CLAP_PORT_STEREO[] = "stereo";

    enum : uint32_t
    {
        CLAP_AUDIO_PORT_IS_MAIN = 1u << 0,
        CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1u << 1,
        CLAP_AUDIO_PORT_PREFERS_64BITS = 1u << 2,
        CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3,
    };

    struct clap_audio_port_info
    {
        clap_id id; // unique among the ports of one direction
        char name[CLAP_NAME_SIZE];
        uint32_t flags;
        uint32_t channel_count;
        const char* port_type;
        clap_id in_place_pair; // CLAP_INVALID_ID when processing cannot be in place
    };

    struct clap_plugin_audio_ports
    {
        uint32_t (*count) (const clap_plugin* plugin, bool is_input);
        bool (*get) (const clap_plugin* plugin, uint32_t index, bool is_input, clap_audio_port_info* info);
    };

    struct clap_host_audio_ports
    {
        bool (*is_rescan_flag_supported) (const clap_host* host, uint32_t flag);
        void (*rescan) (const clap_host* host, uint32_t flags);
    };

    //==============================================================================
    // Extension: audio ports configurations [main-thread]

    constexpr char CLAP_EXT_AUDIO_PORTS_CONFIG[] = "clap.audio-ports-config";

    struct clap_audio_ports_config
    {
        clap_id id;
        char name[CLAP_NAME_SIZE];
        uint32_t input_port_count;
        uint32_t output_port_count;
        bool has_main_input;
        uint32_t main_input_channel_count;
        const char* main_input_port_type;
        bool has_main_output;
        uint32_t main_output_channel_count;
        const char* main_output_port_type;
    };

    struct clap_plugin_audio_ports_config
    {
        uint32_t (*count) (const clap_plugin* plugin);
        bool (*get) (const clap_plugin* plugin, uint32_t index, clap_audio_ports_config* config);
        // [main-thread & !active]
        bool (*select) (const clap_plugin* plugin, clap_id config_id);
    };

    struct clap_host_audio_ports_config
    {
        void (*rescan) (const clap_host* host);
    };

    //==============================================================================
    // Extension: parameters

    constexpr char CLAP_EXT_PARAMS[] = "clap.params";

    enum : uint32_t
    {
        CLAP_PARAM_IS_STEPPED = 1u << 0,
        CLAP_PARAM_IS_PERIODIC = 1u << 1,
        CLAP_PARAM_IS_HIDDEN = 1u << 2,
        CLAP_PARAM_IS_READONLY = 1u << 3,
        CLAP_PARAM_IS_BYPASS = 1u << 4,
        CLAP_PARAM_IS_AUTOMATABLE = 1u << 5,
        CLAP_PARAM_IS_MODULATABLE = 1u << 10,
        CLAP_PARAM_REQUIRES_PROCESS = 1u << 15,
    };

    struct clap_param_info
    {
        clap_id id;
        uint32_t flags;
        void* cookie;
        char name[CLAP_NAME_SIZE];
        char module[CLAP_PATH_SIZE];
        double min_value;
        double max_value;
        double default_value;
    };

    struct clap_plugin_params
    {
        // [main-thread]
        uint32_t (*count) (const clap_plugin* plugin);
        // [main-thread]
        bool (*get_info) (const clap_plugin* plugin, uint32_t param_index, clap_param_info* param_info);
        // [main-thread]
        bool (*get_value) (const clap_plugin* plugin, clap_id param_id, double* out_value);
        // [main-thread]
        bool (*value_to_text) (const clap_plugin* plugin, clap_id param_id, double value, char* out_buffer, uint32_t out_buffer_capacity);
        // [main-thread]
        bool (*text_to_value) (const clap_plugin* plugin, clap_id param_id, const char* param_value_text, double* out_value);
        // [active ? audio-thread : main-thread], never during process
        void (*flush) (const clap_plugin* plugin, const clap_input_events* in, const clap_output_events* out);
    };

    enum : uint32_t
    {
        CLAP_PARAM_RESCAN_VALUES = 1u << 0,
        CLAP_PARAM_RESCAN_TEXT = 1u << 1,
        CLAP_PARAM_RESCAN_INFO = 1u << 2,
        CLAP_PARAM_RESCAN_ALL = 1u << 3,
    };

    enum : uint32_t
    {
        CLAP_PARAM_CLEAR_ALL = 1u << 0,
        CLAP_PARAM_CLEAR_AUTOMATIONS = 1u << 1,
        CLAP_PARAM_CLEAR_MODULATIONS = 1u << 2,
    };

    struct clap_host_params
    {
        // [main-thread]
        void (*rescan) (const clap_host* host, uint32_t flags);
        // [main-thread]
        void (*clear) (const clap_host* host, clap_id param_id, uint32_t flags);
        // [thread-safe, not audio-thread]
        void (*request_flush) (const clap_host* host);
    };

    //==============================================================================
    // Extension: state [main-thread]

    constexpr char CLAP_EXT_STATE[] = "clap.state";

    struct clap_istream
    {
        void* ctx;
        // Bytes read; 0 at the end of the stream, -1 on error.
        int64_t (*read) (const clap_istream* stream, void* buffer, uint64_t size);
    };

    struct clap_ostream
    {
        void* ctx;
        // Bytes written; -1 on error.
        int64_t (*write) (const clap_ostream* stream, const void* buffer, uint64_t size);
    };

    struct clap_plugin_state
    {
        bool (*save) (const clap_plugin* plugin, const clap_ostream* stream);
        bool (*load) (const clap_plugin* plugin, const clap_istream* stream);
    };

    struct clap_host_state
    {
        void (*mark_dirty) (const clap_host* host);
    };

    //==============================================================================
    // Extensions: latency and tail

    constexpr char CLAP_EXT_LATENCY[] = "clap.latency";

    struct clap_plugin_latency
    {
        // [main-thread] in samples
        uint32_t (*get) (const clap_plugin* plugin);
    };

    struct clap_host_latency
    {
        // [main-thread] only while the plug-in is deactivated
        void (*changed) (const clap_host* host);
    };

    constexpr char CLAP_EXT_TAIL[] = "clap.tail";

    struct clap_plugin_tail
    {
        // [main-thread, audio-thread] in samples; INT32_MAX or more is infinite
        uint32_t (*get) (const clap_plugin* plugin);
    };

    struct clap_host_tail
    {
        // [audio-thread]
        void (*changed) (const clap_host* host);
    };

    //==============================================================================
    // Extensions: timers and thread identification

    constexpr char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";

    struct clap_plugin_timer_support
    {
        // [main-thread]
        void (*on_timer) (const clap_plugin* plugin, clap_id timer_id);
    };

    struct clap_host_timer_support
    {
        // [main-thread]
        bool (*register_timer) (const clap_host* host, uint32_t period_ms, clap_id* timer_id);
        // [main-thread]
        bool (*unregister_timer) (const clap_host* host, clap_id timer_id);
    };

    constexpr char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";

    struct clap_host_thread_check
    {
        // [thread-safe]
        bool (*is_main_thread) (const clap_host* host);
        // [thread-safe]
        bool (*is_audio_thread) (const clap_host* host);
    };

    //==============================================================================
    // Extension: file descriptors the host watches in its run loop

    constexpr char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";

    using clap_posix_fd_flags = uint32_t;

    enum : clap_posix_fd_flags
    {
        CLAP_POSIX_FD_READ = 1u << 0,
        CLAP_POSIX_FD_WRITE = 1u << 1,
        CLAP_POSIX_FD_ERROR = 1u << 2,
    };

    struct clap_plugin_posix_fd_support
    {
        // [main-thread]
        void (*on_fd) (const clap_plugin* plugin, int fd, clap_posix_fd_flags flags);
    };

    struct clap_host_posix_fd_support
    {
        // [main-thread]
        bool (*register_fd) (const clap_host* host, int fd, clap_posix_fd_flags flags);
        // [main-thread]
        bool (*modify_fd) (const clap_host* host, int fd, clap_posix_fd_flags flags);
        // [main-thread]
        bool (*unregister_fd) (const clap_host* host, int fd);
    };

    //==============================================================================
    // Extension: editor window [main-thread]. On X11 sizes are physical pixels.

    constexpr char CLAP_EXT_GUI[] = "clap.gui";

    constexpr char CLAP_WINDOW_API_WIN32[] = "win32";
    constexpr char CLAP_WINDOW_API_COCOA[] = "cocoa";
    constexpr char CLAP_WINDOW_API_X11[] = "x11";
    constexpr char CLAP_WINDOW_API_WAYLAND[] = "wayland";

    using clap_hwnd = void*;
    using clap_nsview = void*;
    using clap_xwnd = unsigned long;

    struct clap_window
    {
        const char* api;

        union
        {
            clap_nsview cocoa;
            clap_xwnd x11;
            clap_hwnd win32;
            void* ptr;
        };
    };

    struct clap_gui_resize_hints
    {
        bool can_resize_horizontally;
        bool can_resize_vertically;

        // Only when both directions can resize.
        bool preserve_aspect_ratio;
        uint32_t aspect_ratio_width;
        uint32_t aspect_ratio_height;
    };

    struct clap_plugin_gui
    {
        bool (*is_api_supported) (const clap_plugin* plugin, const char* api, bool is_floating);
        bool (*get_preferred_api) (const clap_plugin* plugin, const char** api, bool* is_floating);
        bool (*create) (const clap_plugin* plugin, const char* api, bool is_floating);
        void (*destroy) (const clap_plugin* plugin);
        bool (*set_scale) (const clap_plugin* plugin, double scale);
        bool (*get_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
        bool (*can_resize) (const clap_plugin* plugin);
        bool (*get_resize_hints) (const clap_plugin* plugin, clap_gui_resize_hints* hints);
        bool (*adjust_size) (const clap_plugin* plugin, uint32_t* width, uint32_t* height);
        bool (*set_size) (const clap_plugin* plugin, uint32_t width, uint32_t height);
        bool (*set_parent) (const clap_plugin* plugin, const clap_window* window);
        bool (*set_transient) (const clap_plugin* plugin, const clap_window* window);
        void (*suggest_title) (const clap_plugin* plugin, const char* title);
        bool (*show) (const clap_plugin* plugin);
        bool (*hide) (const clap_plugin* plugin);
    };

    struct clap_host_gui
    {
        void (*resize_hints_changed) (const clap_host* host);
        // [thread-safe & !floating] false when the host declines the size.
        bool (*request_resize) (const clap_host* host, uint32_t width, uint32_t height);
        // [thread-safe]
        bool (*request_show) (const clap_host* host);
        // [thread-safe]
        bool (*request_hide) (const clap_host* host);
        // [thread-safe] a floating window was closed, or the connection lost.
        void (*closed) (const clap_host* host, bool was_destroyed);
    };

} // extern "C"

//==============================================================================
// Layout checks for LP64 targets, from the documented field order with
// natural alignment.
#if defined(__x86_64__) || defined(__aarch64__)
static_assert (sizeof (bool) == 1, "the ABI's bool is one byte");
static_assert (sizeof (clap_version) == 12);
static_assert (sizeof (clap_host) == 88 && offsetof (clap_host, get_extension) == 56);
static_assert (sizeof (clap_event_header) == 16 && offsetof (clap_event_header, type) == 10);
static_assert (sizeof (clap_event_param_value) == 56);
static_assert (offsetof (clap_event_param_value, cookie) == 24 && offsetof (clap_event_param_value, note_id) == 32);
static_assert (offsetof (clap_event_param_value, key) == 40 && offsetof (clap_event_param_value, value) == 48);
static_assert (sizeof (clap_event_param_gesture) == 20);
static_assert (sizeof (clap_input_events) == 24 && sizeof (clap_output_events) == 16);
static_assert (sizeof (clap_audio_buffer) == 32 && offsetof (clap_audio_buffer, constant_mask) == 24);
static_assert (sizeof (clap_process) == 64 && offsetof (clap_process, transport) == 16);
static_assert (offsetof (clap_process, audio_inputs_count) == 40 && offsetof (clap_process, in_events) == 48);
static_assert (sizeof (clap_plugin_descriptor) == 88 && offsetof (clap_plugin_descriptor, id) == 16);
static_assert (sizeof (clap_plugin) == 96 && offsetof (clap_plugin, process) == 72);
static_assert (sizeof (clap_plugin_entry) == 40 && offsetof (clap_plugin_entry, init) == 16);
static_assert (sizeof (clap_plugin_factory) == 24);
static_assert (sizeof (clap_audio_port_info) == 288);
static_assert (offsetof (clap_audio_port_info, flags) == 260 && offsetof (clap_audio_port_info, port_type) == 272);
static_assert (offsetof (clap_audio_port_info, in_place_pair) == 280);
static_assert (sizeof (clap_audio_ports_config) == 304);
static_assert (offsetof (clap_audio_ports_config, has_main_input) == 268);
static_assert (offsetof (clap_audio_ports_config, main_input_port_type) == 280);
static_assert (offsetof (clap_audio_ports_config, has_main_output) == 288);
static_assert (offsetof (clap_audio_ports_config, main_output_port_type) == 296);
static_assert (sizeof (clap_param_info) == 1320);
static_assert (offsetof (clap_param_info, name) == 16 && offsetof (clap_param_info, module) == 272);
static_assert (offsetof (clap_param_info, min_value) == 1296 && offsetof (clap_param_info, default_value) == 1312);
static_assert (sizeof (clap_plugin_params) == 48 && sizeof (clap_plugin_state) == 16);
static_assert (sizeof (clap_istream) == 16 && sizeof (clap_ostream) == 16);
static_assert (sizeof (clap_plugin_timer_support) == 8 && sizeof (clap_host_timer_support) == 16);
static_assert (sizeof (clap_plugin_posix_fd_support) == 8 && sizeof (clap_host_posix_fd_support) == 24);
static_assert (sizeof (clap_window) == 16 && offsetof (clap_window, x11) == 8);
static_assert (sizeof (clap_gui_resize_hints) == 12 && offsetof (clap_gui_resize_hints, aspect_ratio_width) == 4);
static_assert (sizeof (clap_plugin_gui) == 120 && offsetof (clap_plugin_gui, set_parent) == 80);
static_assert (sizeof (clap_host_gui) == 40);
#endif
} // namespace clapabi
