/*
 * Drives an instance through a table of bad calls. Each row gives a name, the stage the instance
 * must be in, and a function that makes the call and returns true when the plug-in refused it. The
 * parameterised test builds a Context for that stage, runs the row, then counts the parameters
 * and, for rows in the processing stage, repairs the process call and expects it to succeed. A
 * separate test at the end repeats a few thread checks with a differently configured host.
 */
#include "ClapTestHost.h"

#include "core/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// Every bad call gets the ABI's failure answer (false, 0, null, an error
// status, or nothing done), and the instance still works afterwards.
namespace
{
using namespace clapabi;
using clapTest::paramId;

// Length of the sample buffers and of the process call. It has to stay within the 1 to 512 frames
// that Context activates with.
constexpr uint32_t frames = 64;

// The stages build on one another: Context activates for both active and processing, and then
// starts processing for the last.
enum class Stage
{
    inactive,
    active,
    processing
};

// A fresh instance in the row's stage, with a valid stereo process call that
// a row may spoil.
struct Context
{
    // Activation runs on the constructing thread and start_processing on the host's audio thread,
    // since the plug-in refuses either call elsewhere. Failures are recorded with EXPECT because
    // GoogleTest's fatal assertions cannot be used in a constructor.
    explicit Context (Stage stage)
    {
        if (stage != Stage::inactive)
        {
            EXPECT_TRUE (plugin->activate (plugin.get(), 48000.0, 1, 512));
        }

        if (stage == Stage::processing)
            host.onAudioThread ([this]
                                { EXPECT_TRUE (plugin->start_processing (plugin.get())); });

        // The buffers and the process call point at members of this same object, so a copied
        // Context would still refer to the original's arrays.
        in.data32 = inChannels;
        in.channel_count = 2;
        out.data32 = outChannels;
        out.channel_count = 2;
        // In CLAP, -1 says that the host offers no steady sample time.
        data.steady_time = -1;
        data.frames_count = frames;
        data.audio_inputs = &in;
        data.audio_outputs = &out;
        data.audio_inputs_count = 1;
        data.audio_outputs_count = 1;
    }

    const clap_plugin* p() const { return plugin.get(); }
    const clap_plugin_params& params() const { return plugin.params(); }
    const clap_plugin_state& state() const { return plugin.state(); }
    const clap_plugin_audio_ports& ports() const { return plugin.extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS); }
    const clap_plugin_audio_ports_config& configs() const { return plugin.extension<clap_plugin_audio_ports_config> (CLAP_EXT_AUDIO_PORTS_CONFIG); }

    // Makes the call on the audio thread, so that a refusal comes from the call or the stage and
    // not from the thread. The status starts as CONTINUE, so a callback that did not run cannot
    // pass for an error.
    bool processFails (const clap_process* call)
    {
        clap_process_status status = CLAP_PROCESS_CONTINUE;
        host.onAudioThread ([&]
                            { status = plugin->process (plugin.get(), call); });
        return status == CLAP_PROCESS_ERROR;
    }

    // Runs the call on a thread that is neither main nor audio and hands back its answer. The
    // result is captured by reference, so this relies on onOtherThread returning after the call
    // has finished. Callers name Result explicitly because it cannot be deduced from a lambda.
    template <typename Result>
    Result offMainThread (const std::function<Result()>& call)
    {
        Result result{};
        clapTest::TestHost::onOtherThread ([&]
                                           { result = call(); });
        return result;
    }

    // Declared before the plug-in, so it is constructed first and destroyed last. The instance is
    // built from it and must not outlive it.
    clapTest::TestHost host;
    clapTest::Instance plugin{host};

    // The parentheses matter: braces would make a list of the two samples 64 and 0.25 instead of
    // 64 samples of 0.25.
    std::vector<float> left = std::vector<float> (frames, 0.25f);
    std::vector<float> right = std::vector<float> (frames, -0.25f);
    std::vector<float> outLeft = std::vector<float> (frames);
    std::vector<float> outRight = std::vector<float> (frames);
    // These take the vectors' data pointers during construction, so they must stay declared after
    // the vectors, and the vectors must not be resized.
    float* inChannels[2]{left.data(), right.data()};
    float* outChannels[2]{outLeft.data(), outRight.data()};
    clap_audio_buffer in{};
    clap_audio_buffer out{};
    clap_process data{};
};

// One bad call. The function receives a Context of its own and may spoil it, as long as the test
// body can repair what a processing row changed. The name becomes part of the test's name, so it
// must be unique and made of letters, digits and underscores.
struct Row
{
    const char* name;
    Stage stage;
    std::function<bool (Context&)> answersWithFailure;
};

// Lets GoogleTest print a row by name in its messages instead of dumping the object's bytes.
std::ostream& operator<< (std::ostream& stream, const Row& row)
{
    return stream << row.name;
}

const auto nan = std::numeric_limits<double>::quiet_NaN();
// Has to stay different from every id that paramId gives, or the unknown-id rows would be asking
// about a real parameter.
const auto unknownId = clap_id{0xdeadbeef};
const auto mixId = paramId (ParameterIndex::masterMix);

// Rows that test one bad argument keep the others valid, so the refusal has a single cause.
// ActivateWithMinAboveMax, for example, still passes 48000 Hz and only sets a minimum of 512
// against a maximum of 256. The functions capture nothing from outside and reach the constants
// above at namespace scope.
const Row rows[]{
    // Lifecycle
    {"InitTwice", Stage::inactive, [] (Context& c)
     { return !c.plugin->init (c.p()); }},
    {"ActivateAtRateZero", Stage::inactive, [] (Context& c)
     { return !c.plugin->activate (c.p(), 0.0, 1, 512); }},
    {"ActivateAtNegativeRate", Stage::inactive, [] (Context& c)
     { return !c.plugin->activate (c.p(), -44100.0, 1, 512); }},
    {"ActivateAtNanRate", Stage::inactive, [] (Context& c)
     { return !c.plugin->activate (c.p(), nan, 1, 512); }},
    {"ActivateAtInfiniteRate", Stage::inactive, [] (Context& c)
     { return !c.plugin->activate (c.p(), HUGE_VAL, 1, 512); }},
    {"ActivateWithNoFrames", Stage::inactive, [] (Context& c)
     { return !c.plugin->activate (c.p(), 48000.0, 0, 0); }},
    {"ActivateWithMinAboveMax", Stage::inactive, [] (Context& c)
     { return !c.plugin->activate (c.p(), 48000.0, 512, 256); }},
    {"ActivateBeyondInt32Frames", Stage::inactive, [] (Context& c)
     { return !c.plugin->activate (c.p(), 48000.0, 1, 0x80000000u); }},
    {"ActivateOffMainThread", Stage::inactive, [] (Context& c)
     { return !c.offMainThread<bool> ([&]
                                      { return c.plugin->activate (c.p(), 48000.0, 1, 512); }); }},
    {"ActivateTwice", Stage::active, [] (Context& c)
     { return !c.plugin->activate (c.p(), 48000.0, 1, 512); }},
    {"StartProcessingWhileInactive", Stage::inactive, [] (Context& c)
     {
         // Starts as true, so the row fails if the callback does not run. Using the audio thread
         // leaves the missing activation as the one reason to refuse.
         bool started = true;
         c.host.onAudioThread ([&]
                               { started = c.plugin->start_processing (c.p()); });
         return !started;
     }},
    {"StartProcessingOffAudioThread", Stage::active, [] (Context& c)
     { return !c.plugin->start_processing (c.p()); }},
    {"StartProcessingTwice", Stage::processing, [] (Context& c)
     {
         // Context has already started processing, so this is the second start, made on the
         // correct thread.
         bool started = true;
         c.host.onAudioThread ([&]
                               { started = c.plugin->start_processing (c.p()); });
         return !started;
     }},

    // Process
    {"ProcessWhileInactive", Stage::inactive, [] (Context& c)
     { return c.processFails (&c.data); }},
    {"ProcessBeforeStartProcessing", Stage::active, [] (Context& c)
     { return c.processFails (&c.data); }},
    {"ProcessNullCall", Stage::processing, [] (Context& c)
     { return c.processFails (nullptr); }},
    {"ProcessOffAudioThread", Stage::processing, [] (Context& c)
     { return c.plugin->process (c.p(), &c.data) == CLAP_PROCESS_ERROR; }},
    {"ProcessWithoutInputPort", Stage::processing, [] (Context& c)
     {
         // The buffer pointer stays valid and only the count says there is no port, so the plug-in
         // has to check the count as well.
         c.data.audio_inputs_count = 0;
         return c.processFails (&c.data);
     }},
    {"ProcessWithNullInputs", Stage::processing, [] (Context& c)
     {
         // The reverse of the row above: the count still promises one port, but there is no array
         // to read it from.
         c.data.audio_inputs = nullptr;
         return c.processFails (&c.data);
     }},
    {"ProcessWithTwoOutputPorts", Stage::processing, [] (Context& c)
     {
         // Only one clap_audio_buffer stands behind the pointer, so the plug-in must refuse on the
         // count before it reads a second element.
         c.data.audio_outputs_count = 2;
         return c.processFails (&c.data);
     }},
    {"ProcessWith64BitBuffersOnly", Stage::processing, [] (Context& c)
     {
         double zeros[frames]{};
         double* channels64[2]{zeros, zeros};
         // With data32 null and data64 filled, the samples are there but in a format the ports do
         // not offer. The local array is gone once the row returns, which is why the test body
         // clears the whole input buffer before its good call.
         c.in.data32 = nullptr;
         c.in.data64 = channels64;
         return c.processFails (&c.data);
     }},
    {"ProcessWithMonoBuffersOnStereoPorts", Stage::processing, [] (Context& c)
     {
         // Both channel pointers are still in place, so only the channel count disagrees with the
         // stereo layout.
         c.in.channel_count = 1;
         return c.processFails (&c.data);
     }},
    {"ProcessWithNullChannel", Stage::processing, [] (Context& c)
     {
         // The channel count remains 2, so the plug-in has to look at each channel pointer and not
         // just at the array. The test body puts the right channel back.
         c.outChannels[1] = nullptr;
         return c.processFails (&c.data);
     }},

    // Parameters
    {"ParamCountOffMainThread", Stage::inactive, [] (Context& c)
     { return c.offMainThread<uint32_t> ([&]
                                         { return c.params().count (c.p()); }) == 0; }},
    {"ParamInfoPastTheEnd", Stage::inactive, [] (Context& c)
     {
         // Valid indexes run from 0 to count - 1, which makes count the first one past the end.
         clap_param_info info{};
         return !c.params().get_info (c.p(), ParameterIndex::count, &info);
     }},
    {"ParamInfoIntoNull", Stage::inactive, [] (Context& c)
     { return !c.params().get_info (c.p(), 0, nullptr); }},
    {"ParamValueOfUnknownId", Stage::inactive, [] (Context& c)
     {
         double v = 0.0;
         return !c.params().get_value (c.p(), unknownId, &v);
     }},
    {"ParamValueIntoNull", Stage::inactive, [] (Context& c)
     { return !c.params().get_value (c.p(), mixId, nullptr); }},
    {"ParamValueOffMainThread", Stage::inactive, [] (Context& c)
     {
         return !c.offMainThread<bool> ([&]
                                        {
              double v = 0.0;
              return c.params().get_value (c.p(), mixId, &v); });
     }},
    {"ValueToTextOfUnknownId", Stage::inactive, [] (Context& c)
     {
         char text[64];
         return !c.params().value_to_text (c.p(), unknownId, 0.5, text, sizeof (text));
     }},
    {"ValueToTextIntoNull", Stage::inactive, [] (Context& c)
     { return !c.params().value_to_text (c.p(), mixId, 0.5, nullptr, 64); }},
    {"ValueToTextIntoNoRoom", Stage::inactive, [] (Context& c)
     {
         // With a capacity of 0 there is no room even for a terminator. The 'x' must survive to
         // show that nothing was written.
         char text[1]{'x'};
         return !c.params().value_to_text (c.p(), mixId, 0.5, text, 0) && text[0] == 'x';
     }},
    {"ValueToTextOfNan", Stage::inactive, [] (Context& c)
     {
         char text[64];
         return !c.params().value_to_text (c.p(), mixId, nan, text, sizeof (text));
     }},
    {"ValueToTextAboveRange", Stage::inactive, [] (Context& c)
     {
         // 1.5 lies above the maximum of 1.0. Text conversion refuses such a value, whereas a
         // parameter event with an excessive value is limited to the range.
         char text[64];
         return !c.params().value_to_text (c.p(), mixId, 1.5, text, sizeof (text));
     }},
    {"ValueToTextBelowRange", Stage::inactive, [] (Context& c)
     {
         // The lower edge gets the same treatment: -0.1 is refused, not shown as the text for 0.0.
         char text[64];
         return !c.params().value_to_text (c.p(), mixId, -0.1, text, sizeof (text));
     }},
    {"TextToValueOfNull", Stage::inactive, [] (Context& c)
     {
         double v = 0.0;
         return !c.params().text_to_value (c.p(), mixId, nullptr, &v);
     }},
    {"TextToValueOfUnknownId", Stage::inactive, [] (Context& c)
     {
         double v = 0.0;
         return !c.params().text_to_value (c.p(), unknownId, "50%", &v);
     }},
    {"TextToValueIntoNull", Stage::inactive, [] (Context& c)
     { return !c.params().text_to_value (c.p(), mixId, "50%", nullptr); }},
    {"FlushFromMainThreadWhileActive", Stage::active, [] (Context& c)
     {
         // flush returns nothing, so the refusal has to be read from the parameter. The 0.0 sent
         // here proves something only while the mix has a different initial value.
         clapTest::EventList events;
         events.paramValue (0, mixId, 0.0);
         c.params().flush (c.p(), events.get(), nullptr);
         // An exact comparison is right here, because an untouched parameter is the table's float
         // widened to double.
         return std::equal_to<double>{}(c.plugin.value (mixId), static_cast<double> (parameterTable[ParameterIndex::masterMix].initialValue));
     }},

    // Audio ports and their configurations
    {"PortCountOffMainThread", Stage::inactive, [] (Context& c)
     { return c.offMainThread<uint32_t> ([&]
                                         { return c.ports().count (c.p(), true); }) == 0; }},
    {"SecondInputPort", Stage::inactive, [] (Context& c)
     {
         // Each direction has one port, at index 0, so index 1 is already past the end.
         clap_audio_port_info info{};
         return !c.ports().get (c.p(), 1, true, &info);
     }},
    {"SecondOutputPort", Stage::inactive, [] (Context& c)
     {
         clap_audio_port_info info{};
         return !c.ports().get (c.p(), 1, false, &info);
     }},
    {"PortInfoIntoNull", Stage::inactive, [] (Context& c)
     { return !c.ports().get (c.p(), 0, true, nullptr); }},
    {"ConfigPastTheEnd", Stage::inactive, [] (Context& c)
     {
         // The three configurations sit at indexes 0 to 2.
         clap_audio_ports_config config{};
         return !c.configs().get (c.p(), 3, &config);
     }},
    {"ConfigIntoNull", Stage::inactive, [] (Context& c)
     { return !c.configs().get (c.p(), 0, nullptr); }},
    {"SelectUnknownConfig", Stage::inactive, [] (Context& c)
     { return !c.configs().select (c.p(), 99); }},
    {"SelectConfigTheProcessorRefuses", Stage::inactive, [] (Context& c)
     { return !c.configs().select (c.p(), 3); }},
    {"SelectConfigWhileActive", Stage::active, [] (Context& c)
     { return !c.configs().select (c.p(), 1); }},

    // State
    {"SaveToNull", Stage::inactive, [] (Context& c)
     { return !c.state().save (c.p(), nullptr); }},
    {"SaveToStreamWithoutWrite", Stage::inactive, [] (Context& c)
     {
         // Value initialisation leaves the write callback null, so save has to check the callback
         // and not just the stream pointer.
         const clap_ostream stream{};
         return !c.state().save (c.p(), &stream);
     }},
    {"SaveOffMainThread", Stage::inactive, [] (Context& c)
     {
         clapTest::MemoryOut out;
         return !c.offMainThread<bool> ([&]
                                        { return c.state().save (c.p(), out.get()); });
     }},
    {"LoadFromNull", Stage::inactive, [] (Context& c)
     { return !c.state().load (c.p(), nullptr); }},
    {"LoadFromStreamWithoutRead", Stage::inactive, [] (Context& c)
     {
         // As with saving, the stream exists but its read callback is null.
         const clap_istream stream{};
         return !c.state().load (c.p(), &stream);
     }},
    {"LoadOffMainThread", Stage::inactive, [] (Context& c)
     {
         clapTest::MemoryIn in ({});
         return !c.offMainThread<bool> ([&]
                                        { return c.state().load (c.p(), in.get()); });
     }},

    // Extensions
    {"ExtensionOfNullId", Stage::inactive, [] (Context& c)
     { return c.plugin->get_extension (c.p(), nullptr) == nullptr; }},
    {"UnknownExtension", Stage::inactive, [] (Context& c)
     { return c.plugin->get_extension (c.p(), "clap.note-ports") == nullptr; }},
    {"EditorOffMainThread", Stage::inactive, [] (Context& c)
     {
         // The extension is fetched on the main thread and only the two calls are made elsewhere.
         // The negated "or" means both must answer false.
         const auto& gui = c.plugin.extension<clap_plugin_gui> (CLAP_EXT_GUI);
         return !c.offMainThread<bool> ([&]
                                        { return gui.is_api_supported (c.p(), CLAP_WINDOW_API_X11, false) || gui.create (c.p(), CLAP_WINDOW_API_X11, false); });
     }},
    {"EditorOnlyEmbeddedInX11", Stage::inactive, [] (Context& c)
     {
         // The last argument asks for a floating window. The three calls therefore try a floating
         // X11 window, an embedded Wayland one and an embedded one with no window system named,
         // and all must be refused.
         const auto& gui = c.plugin.extension<clap_plugin_gui> (CLAP_EXT_GUI);
         return !gui.create (c.p(), CLAP_WINDOW_API_X11, true) && !gui.create (c.p(), CLAP_WINDOW_API_WAYLAND, false) && !gui.create (c.p(), nullptr, false);
     }},
    {"EditorCallsBeforeCreate", Stage::inactive, [] (Context& c)
     {
         const auto& gui = c.plugin.extension<clap_plugin_gui> (CLAP_EXT_GUI);
         // The sizes and the window are filled in with non-zero values, so the missing editor is
         // what the calls stumble over.
         uint32_t width = 900, height = 445;
         clap_gui_resize_hints hints{};
         clap_window window{CLAP_WINDOW_API_X11, {}};
         window.x11 = 1;
         // Destroying an editor that was not created must do nothing. It comes first, so the calls
         // below also run after it.
         gui.destroy (c.p());
         // The chain stops at the first call that succeeds, and that one success is enough to fail
         // the row.
         return !gui.get_size (c.p(), &width, &height) && !gui.adjust_size (c.p(), &width, &height) && !gui.set_size (c.p(), width, height) && !gui.can_resize (c.p()) && !gui.get_resize_hints (c.p(), &hints) && !gui.set_scale (c.p(), 1.0) && !gui.set_parent (c.p(), &window) && !gui.show (c.p()) && !gui.hide (c.p());
     }},
    {"LatencyOffMainThread", Stage::active, [] (Context& c)
     {
         const auto& latency = c.plugin.extension<clap_plugin_latency> (CLAP_EXT_LATENCY);
         return c.offMainThread<uint32_t> ([&]
                                           { return latency.get (c.p()); }) == 0;
     }},

    // Plug-in pointers that are not an instance
    {"NullPluginPointer", Stage::processing, [] (Context& c)
     {
         // Function pointers are read from the real instance while null is passed as the argument,
         // so the check happens inside the plug-in's functions.
         const auto* real = c.p();
         bool allFail = !real->init (nullptr) && !real->activate (nullptr, 48000.0, 1, 512) && !real->start_processing (nullptr) && real->process (nullptr, &c.data) == CLAP_PROCESS_ERROR && real->get_extension (nullptr, CLAP_EXT_PARAMS) == nullptr;
         // These functions return nothing, so getting past them without a crash is the test. The
         // real instance must also still process afterwards.
         real->deactivate (nullptr);
         real->stop_processing (nullptr);
         real->reset (nullptr);
         real->on_main_thread (nullptr);
         real->destroy (nullptr);

         // Extension functions receive the plug-in pointer directly from the host, so they need
         // the same check as those of the plug-in itself.
         allFail = allFail && c.params().count (nullptr) == 0 && !c.state().save (nullptr, nullptr) && c.ports().count (nullptr, true) == 0 && c.configs().count (nullptr) == 0;
         c.params().flush (nullptr, nullptr, nullptr);
         return allFail;
     }},
    {"ForeignPluginPointer", Stage::inactive, [] (Context& c)
     {
         // The copy has working function pointers and a non-null plugin_data that points back at
         // the copy. A null check would let it through, so the plug-in has to recognise that it
         // did not hand out this pointer.
         auto foreign = *c.p();
         foreign.plugin_data = &foreign;
         return !foreign.init (&foreign) && c.params().count (&foreign) == 0 && foreign.get_extension (&foreign, CLAP_EXT_STATE) == nullptr;
     }},
};

// Empty because the state lives in Context, which the test body builds once it knows the row's
// stage.
class ClapFailure : public testing::TestWithParam<Row>
{
};

TEST_P (ClapFailure, AnswersWithFailureAndKeepsWorking)
{
    Context context (GetParam().stage);
    EXPECT_TRUE (GetParam().answersWithFailure (context));

    // Still a working instance.
    EXPECT_EQ (context.params().count (context.p()), static_cast<uint32_t> (ParameterIndex::count));

    // Processing rows may have spoiled the process call, so the fields they touch are set again
    // before a good call. A new row that changes something else, such as frames_count or
    // audio_outputs, needs its repair added here.
    if (GetParam().stage == Stage::processing)
    {
        // Starts as an error, so the check below also fails if the callback does not run.
        clap_process_status status = CLAP_PROCESS_ERROR;
        context.in = {};
        context.in.data32 = context.inChannels;
        context.in.channel_count = 2;
        context.outChannels[1] = context.outRight.data();
        context.out.data32 = context.outChannels;
        context.out.channel_count = 2;
        context.data.audio_inputs = &context.in;
        context.data.audio_inputs_count = 1;
        context.data.audio_outputs_count = 1;
        context.host.onAudioThread ([&]
                                    { status = context.plugin->process (context.p(), &context.data); });
        EXPECT_EQ (status, CLAP_PROCESS_CONTINUE);
    }
}

// Uses the row's name as the suffix, so a failing test shows the bad call instead of a number.
INSTANTIATE_TEST_SUITE_P (BadCalls, ClapFailure, testing::ValuesIn (rows),
                          [] (const auto& row)
                          { return std::string (row.param.name); });

TEST (ClapThreads, WithoutTheHostsThreadCheckTheCreatingThreadIsMain)
{
    clapTest::TestHost host ({false, true});
    clapTest::Instance plugin (host);

    // Both start with the opposite of the expected answer, so a callback that did not run would be
    // noticed.
    bool savedElsewhere = true;
    uint32_t countedElsewhere = 1;
    clapTest::TestHost::onOtherThread ([&]
                                       {
        clapTest::MemoryOut out;
        savedElsewhere = plugin.state().save (plugin.get(), out.get());
        countedElsewhere = plugin.params().count (plugin.get()); });

    EXPECT_FALSE (savedElsewhere);
    EXPECT_EQ (countedElsewhere, 0u);

    // The same two calls succeed on the thread that created the instance, which shows that the
    // refusals above were about the thread.
    clapTest::MemoryOut out;
    EXPECT_TRUE (plugin.state().save (plugin.get(), out.get()));
    EXPECT_EQ (plugin.params().count (plugin.get()), static_cast<uint32_t> (ParameterIndex::count));
}
} // namespace
