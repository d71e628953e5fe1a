#include "core/HalcyraProcessor.h"

#include "engine/ModuleChain.h"

namespace
{
// Shown as the preset name until a preset is loaded or state restored.
constexpr char noPresetPath[] = "None";
} // namespace

HalcyraProcessor::HalcyraProcessor (const GuiLink& guiLink)
    : juce::AudioProcessor (mainBuses()),
      sharedData (guiLink.acquireSharedData != nullptr ? guiLink.acquireSharedData() : nullptr),
      gui (guiLink)
{
    session.setCurrentPresetPath (noPresetPath);
    setBypass (false);
    loadSettings();
    buildEngines();

    if (gui.createLookAndFeel != nullptr)
        lookAndFeel = gui.createLookAndFeel();

    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        const auto& info = parameterTable[static_cast<size_t> (i)];
        auto parameter = std::make_unique<FloatParameter> (info.initialValue, info.name, i, *this);
        parameters[static_cast<size_t> (i)] = parameter.get();
        addParameter (parameter.release());
    }

    loadInitPreset();
    notifications.checkForNotifications();
}

HalcyraProcessor::~HalcyraProcessor() = default;

juce::AudioProcessor::BusesProperties HalcyraProcessor::mainBuses()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

void HalcyraProcessor::buildEngines()
{
    const auto rate = masterPath.getSampleRate() > 0.0 ? masterPath.getSampleRate() : 44100.0;

    if (rate > 100.0)
    {
        moduleOrder = { 0, 1, 2, 3, 4, 5 };
        auto chain = std::make_unique<ModuleChain>();
        chain->prepare (44100.0f);
        moduleChain = std::move (chain);
    }

    if (moduleChain != nullptr)
    {
        moduleChain->prepare (static_cast<float> (rate));
        moduleChain->setOrder (moduleOrder);
        moduleChain->resetAll();
    }
}

void HalcyraProcessor::setModuleOrder (const std::array<int, 6>& newOrder) noexcept
{
    const auto* messages = juce::MessageManager::getInstanceWithoutCreating();
    const auto isMessageThread = messages == nullptr || messages->isThisTheMessageThread();

    // Without a chain the copy is the only order there is; that happens only
    // during construction, on the thread that owns the processor.
    if (isMessageThread || moduleChain == nullptr)
        moduleOrder = newOrder;

    if (moduleChain != nullptr)
    {
        moduleChain->setOrder (newOrder);

        if (!isMessageThread)
            moduleOrderMirror.triggerAsyncUpdate();
    }
}

std::array<int, 6> HalcyraProcessor::getModuleOrder() const noexcept
{
    return moduleChain != nullptr ? moduleChain->getOrder() : moduleOrder;
}

void HalcyraProcessor::ModuleOrderMirror::handleAsyncUpdate()
{
    // The chain's word, not the value that triggered this: after several
    // writes from any threads the copy settles on the last one.
    if (owner.moduleChain != nullptr)
        owner.moduleOrder = owner.moduleChain->getOrder();
}

juce::int32 HalcyraProcessor::getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                              const juce::AudioChannelSet& mainOutputLayout,
                                                              bool idForAudioSuite) const
{
    const juce::int32 base = idForAudioSuite ? 0x6a796161 : 0x6a636161;
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    if (mainInputLayout == stereo && mainOutputLayout == stereo)
        return base;

    if (mainInputLayout == mono && mainOutputLayout == stereo)
        return base + 1;

    if (mainInputLayout == mono && mainOutputLayout == mono)
        return base + 2;

    return base;
}

void HalcyraProcessor::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    // No exception leaves for the host. A failed allocation is reported by
    // isPrepared and tried again by the next prepare.
    auto isBuilt = masterPath.prepare (newSampleRate, maximumBlockSize);
    const auto fs = masterPath.getSampleRate();

    // The chain keeps its own order: hosts may prepare on a thread other than
    // the message thread, where `moduleOrder` is written.
    if (fs > 100.0 && moduleChain != nullptr)
    {
        try
        {
            moduleChain->prepare (static_cast<float> (fs));
        }
        catch (...)
        {
            isBuilt = false;
        }
    }

    lastPrepareSucceeded = isBuilt;

    // Every value again for the rebuilt engines. The values are not stored
    // anew: a host setting a parameter meanwhile must not be overwritten
    // with the value read a moment before.
    for (auto* parameter : parameters)
        driveControl (parameter->getTableIndex(), parameter->getValue());

    // The host never processes during prepare, so the engines can take the
    // pushed values here rather than at the first block.
    applyPendingControls();
}

void HalcyraProcessor::releaseResources() {}

void HalcyraProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto ins = getTotalNumInputChannels();
    const auto outs = getTotalNumOutputChannels();
    const auto n = buffer.getNumSamples();

    for (auto channel = juce::jmin (ins, 2); channel < outs; ++channel)
        buffer.clear (channel, 0, n);

    // No room for a longer block: it passes unprocessed.
    if (!masterPath.prepareBuffers (n))
    {
        passInputThrough (buffer);
        return;
    }

    applyPendingControls();

    // Two inputs process only into two outputs; a count other than one or
    // two processes nothing.
    if (ins == 2 ? outs != 2 : ins != 1)
        return;

    const juce::ScopedNoDenormals noDenormals;
    masterPath.setLimiting (limiting.load (std::memory_order_relaxed));
    masterPath.setCorrelationMetering (stereoCorrelation.load (std::memory_order_relaxed));

    if (ins == 2)
        masterPath.processStereo (buffer.getArrayOfWritePointers(), n, moduleChain.get());
    else
        masterPath.processMono (buffer.getReadPointer (0), buffer.getArrayOfWritePointers(), outs, n, moduleChain.get());
}

void HalcyraProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    passInputThrough (buffer);
}

void HalcyraProcessor::passInputThrough (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto ins = getTotalNumInputChannels();
    const auto outs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    const auto n = buffer.getNumSamples();
    auto firstSilent = juce::jmin (ins, 2);

    if (ins == 1 && outs >= 2)
    {
        buffer.copyFrom (1, 0, buffer, 0, 0, n);
        firstSilent = 2;
    }

    for (auto channel = firstSilent; channel < outs; ++channel)
        buffer.clear (channel, 0, n);
}

juce::AudioProcessorEditor* HalcyraProcessor::createEditor()
{
    if (gui.createEditor != nullptr)
        return gui.createEditor (*this);

    return new juce::GenericAudioProcessorEditor (*this);
}
