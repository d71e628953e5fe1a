/*
 * Puts a main bus layout to a VST3 or VST2 plug-in through the plug-in's own interface and, unless
 * it is refused, sets it through JUCE. askBusLayout hands a Probe to the instance, which calls
 * back the visit method for its format; that runs the matching ask function and stores the answer
 * in the Probe. Both ask functions really send the requested layout, note the reply, and then send
 * the earlier layout again before they return.
 */
#include "tools/hostkit/BusLayoutProbe.h"

#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst2.x/aeffectx.h>

#include <cstring>
#include <iterator>

namespace hostkit
{
namespace
{
// Zero channels gives 0, the empty arrangement; 2 gives binary 11, which is 3, and 6 gives 63.
// Mono needs its own case, since the formula would give 1, the left speaker alone.
Steinberg::Vst::SpeakerArrangement vst3Arrangement (int channels)
{
    using namespace Steinberg::Vst;

    if (channels == 1)
        return SpeakerArr::kMono;

    // The first n speaker bits: L R for two, L R C Lfe Ls Rs for six.
    return static_cast<SpeakerArrangement> ((std::uint64_t{1} << channels) - 1);
}

LayoutAnswer askVst3 (Steinberg::Vst::IComponent* component, int inputs, int outputs)
{
    using namespace Steinberg;
    using namespace Steinberg::Vst;

    if (component == nullptr)
        return LayoutAnswer::notAsked;

    IAudioProcessor* processor = nullptr;

    if (component->queryInterface (IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) != kResultOk || processor == nullptr)
        return LayoutAnswer::notAsked;

    SpeakerArrangement previousIn = 0, previousOut = 0;
    processor->getBusArrangement (kInput, 0, previousIn);
    processor->getBusArrangement (kOutput, 0, previousOut);

    SpeakerArrangement in = vst3Arrangement (inputs);
    SpeakerArrangement out = vst3Arrangement (outputs);

    // A plug-in may answer false and adapt instead; what counts is that it
    // answers true and then reports the arrangement it was given.
    auto accepted = processor->setBusArrangements (&in, 1, &out, 1) == kResultTrue;

    // This must be read before the earlier arrangement is set again below, or the comparison would
    // see that one instead of the requested one.
    SpeakerArrangement actualIn = 0, actualOut = 0;
    processor->getBusArrangement (kInput, 0, actualIn);
    processor->getBusArrangement (kOutput, 0, actualOut);
    accepted = accepted && actualIn == in && actualOut == out;

    processor->setBusArrangements (&previousIn, 1, &previousOut, 1);
    // Gives back the reference that queryInterface added; the early returns above hold none.
    processor->release();

    return accepted ? LayoutAnswer::accepted : LayoutAnswer::refused;
}

// The generated fst folder gives the arrangement room for eight speakers,
// as JUCE's VST2 code assumes (cmake/Vst2Sdk.cmake); fst's own header ends
// in a flexible array, and this would not compile on it.
constexpr int vst2Speakers = static_cast<int> (std::size (VstSpeakerArrangement{}.speakers));

VstSpeakerArrangement vst2Arrangement (int channels)
{
    VstSpeakerArrangement arrangement;
    std::memset (&arrangement, 0, sizeof (arrangement));

    arrangement.numChannels = channels;
    arrangement.type = channels == 0   ? kSpeakerArrEmpty
                       : channels == 1 ? kSpeakerArrMono
                       : channels == 2 ? kSpeakerArrStereo
                                       : kSpeakerArrUserDefined;

    // The previous channel counts also come through here without a check against the eight slots,
    // so the limit keeps the writes inside the array. Beyond mono the slots alternate left and
    // right: 4 channels give L R L R.
    for (int i = 0; i < juce::jmin (channels, vst2Speakers); ++i)
        arrangement.speakers[i].type = channels == 1 ? kSpeakerM : (i % 2 == 0 ? kSpeakerL : kSpeakerR);

    return arrangement;
}

// A count above eight on either side goes unasked, as the struct could not describe it. The
// earlier layout is not read from the plug-in but rebuilt from the channel counts passed in.
LayoutAnswer askVst2 (AEffect* effect, int inputs, int outputs, int previousInputs, int previousOutputs)
{
    if (effect == nullptr || inputs > vst2Speakers || outputs > vst2Speakers)
        return LayoutAnswer::notAsked;

    auto in = vst2Arrangement (inputs);
    auto out = vst2Arrangement (outputs);

    // The input arrangement travels as an integer in the value argument, the output one through
    // the pointer. The reply is kept apart from the restoring call below, whose own result is
    // ignored.
    const auto answer = effect->dispatcher (effect, effSetSpeakerArrangement, 0,
                                            reinterpret_cast<t_fstPtrInt> (&in), &out, 0.0f);

    auto previousIn = vst2Arrangement (previousInputs);
    auto previousOut = vst2Arrangement (previousOutputs);
    effect->dispatcher (effect, effSetSpeakerArrangement, 0,
                        reinterpret_cast<t_fstPtrInt> (&previousIn), &previousOut, 0.0f);

    return answer != 0 ? LayoutAnswer::accepted : LayoutAnswer::refused;
}

struct Probe final : juce::ExtensionsVisitor
{
    Probe (int ins, int outs, int previousIns, int previousOuts)
        : inputs (ins), outputs (outs), previousInputs (previousIns), previousOutputs (previousOuts)
    {
    }

    void visitVST3Client (const VST3Client& client) override
    {
        answer = askVst3 (client.getIComponentPtr(), inputs, outputs);
    }

    void visitVSTClient (const VSTClient& client) override
    {
        answer = askVst2 (client.getAEffectPtr(), inputs, outputs, previousInputs, previousOutputs);
    }

    int inputs, outputs, previousInputs, previousOutputs;
    // Stays at notAsked when the instance calls neither visit method, as for a plug-in of another
    // format.
    LayoutAnswer answer = LayoutAnswer::notAsked;
};

juce::AudioChannelSet channelSet (int channels)
{
    return channels == 0 ? juce::AudioChannelSet::disabled()
                         : juce::AudioChannelSet::canonicalChannelSet (channels);
}
} // namespace

LayoutAnswer askBusLayout (juce::AudioPluginInstance& instance, int inputs, int outputs)
{
    Probe probe (inputs, outputs, instance.getMainBusNumInputChannels(), instance.getMainBusNumOutputChannels());
    instance.getExtensions (probe);
    return probe.answer;
}

bool applyBusLayout (juce::AudioPluginInstance& instance, int inputs, int outputs)
{
    // Only a clear refusal stops here; with notAsked, JUCE's own result below decides.
    if (askBusLayout (instance, inputs, outputs) == LayoutAnswer::refused)
        return false;

    auto layout = instance.getBusesLayout();

    // Bus 0 is replaced on both sides, so each side must have one; further buses keep the layout
    // they had.
    if (layout.inputBuses.isEmpty() || layout.outputBuses.isEmpty())
        return false;

    layout.inputBuses.getReference (0) = channelSet (inputs);
    layout.outputBuses.getReference (0) = channelSet (outputs);

    return instance.setBusesLayout (layout);
}
} // namespace hostkit
