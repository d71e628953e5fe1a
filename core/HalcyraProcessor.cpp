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
    const auto rate = sampleRate > 0.0 ? sampleRate : 44100.0;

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

void HalcyraProcessor::releaseResources() {}

juce::AudioProcessorEditor* HalcyraProcessor::createEditor()
{
    if (gui.createEditor != nullptr)
        return gui.createEditor (*this);

    return new juce::GenericAudioProcessorEditor (*this);
}
