#pragma once

#include "core/ControlMailbox.h"
#include "core/FloatParameter.h"
#include "core/GuiLink.h"
#include "core/ParameterTable.h"
#include "core/VerdelProcessor.h"
#include "core/maker/Identity.h"
#include "core/maker/PluginSettings.h"
#include "notifications/PluginNotifications.h"

#include <array>
#include <atomic>
#include <memory>

class ModuleChain;

// The product's processor: owns the 25 parameters, the engines and the
// master path. Created by the plug-in factory on the message thread.
class HalcyraProcessor final : public VerdelProcessor
{
public:
    explicit HalcyraProcessor (const GuiLink& gui = {});
    ~HalcyraProcessor() override;

    juce::int32 getAAXPluginIDForMainBusConfig (const juce::AudioChannelSet& mainInputLayout,
                                                const juce::AudioChannelSet& mainOutputLayout,
                                                bool idForAudioSuite) const override;

    // Never throws. The rate is bounded to ModuleChain::maxSampleRate.
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;

    // Whether the last prepare built everything it had to: false after an
    // allocation failed, when the engines are left as they were.
    bool isPrepared() const noexcept { return lastPrepareSucceeded; }

    // The stereo correlation the master path publishes for the editor's
    // meter; 0 for a mono output.
    std::atomic<float>& publishedCorrelation() noexcept { return masterPath.publishedCorrelation(); }

    // The six engines, read-only: their order, rate and build. Null only
    // before the constructor has built them.
    const ModuleChain* getModuleChain() const noexcept { return moduleChain.get(); }

    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    // The host's bypass sounds like a finished Master Bypass: the input
    // passes untouched, a mono input on both outputs.
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlockBypassed;

    juce::AudioProcessorEditor* createEditor() override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // setStateInformation, telling whether the block was a state and was
    // applied; false when it changed nothing.
    bool restoreState (const void* data, int sizeInBytes);

    // The state's texts are saved back as they came, and the writer turns a
    // character into up to ten bytes ("&#1114111;"). Texts within these
    // lengths (a path as long as any system allows; every parameter's name
    // many times over) keep any saved chunk loadable; a longer one counts as
    // missing.
    static constexpr int maxPresetPathLength = 32767;
    static constexpr int maxLockTextLength = 4096;

    // Called by FloatParameter::setValue on whatever thread sets the value.
    void driveControl (int parameterIndex, float value) noexcept;

    // The chain's order word is the one source of truth across threads: the
    // audio thread runs it, prepare keeps it, the state writer reads it.
    // `moduleOrder` is the message thread's copy for the editor. Called on the
    // message thread, this writes both; called on another thread (a host
    // restoring state there), it writes the chain and leaves the copy to the
    // message thread, which takes it from the chain.
    void setModuleOrder (const std::array<int, 6>& newOrder) noexcept;

    // The order as the chain holds it, from any thread; `moduleOrder` when
    // there is no chain.
    std::array<int, 6> getModuleOrder() const noexcept;

    // Presets, message thread. The preset element carries the 25 values, the
    // module order and the version; the text form is the preset file's and
    // the clipboard's. A preset file leaves locked parameters unchanged; the
    // clipboard and the host state change every parameter.
    std::unique_ptr<juce::XmlElement> createPresetXml();
    juce::String createPresetText();

    // How a load tells the host about each value. A preset the user chose is
    // an edit, so each value comes inside a change gesture; a load the host
    // asked for (its own state, the Init preset at construction) sends the
    // values alone, or a host recording in touch or latch mode would write
    // them as automation.
    enum class LoadGestures
    {
        wrapEachValue,
        none
    };

    void applyPresetXml (const juce::XmlElement* xml, bool fromPresetFile, LoadGestures gestures = LoadGestures::wrapEachValue);
    void loadPresetFile (const juce::String& path, LoadGestures gestures = LoadGestures::wrapEachValue);
    void loadPresetFromText (const juce::String& text);
    void loadPresetFromClipboard();
    void loadInitPreset();

    // Message thread. loadSettings reads both settings files into the
    // settings members; saveSettings writes the per-product ones that this
    // instance changed since it last loaded or saved them (and any the file
    // lacks), so options saved meanwhile by another instance survive.
    // saveSettings returns whether the file was written.
    void loadSettings();

    // Options the user has just picked from a menu. Each is written even when
    // this instance's value is the one it loaded: another instance may have
    // saved a different one since, and the user's pick must win over it.
    enum ChosenSetting : int
    {
        noChosenSetting = 0,
        chosenWindowScale = 1 << 0,
        chosenBrightness = 1 << 1,
        chosenContrast = 1 << 2
    };

    bool saveSettings (int chosenSettings = noChosenSetting);

    std::array<FloatParameter*, ParameterIndex::count> parameters {};

    // Written by the editor, read by the audio thread.
    std::atomic<bool> limiting { false };
    std::atomic<bool> stereoCorrelation { true };

    std::array<int, 6> moduleOrder { 0, 1, 2, 3, 4, 5 };

    // The news worker; its start-up check is the constructor's last step,
    // and it is destroyed after the settings store.
    verdel::PluginNotifications notifications { identity::productName };

    // The editor's look and feel, and this processor's share of the GUI
    // images; both empty without a GuiLink.
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    std::shared_ptr<SharedData> sharedData;

    verdel::PluginSettings settings;

private:
    static BusesProperties mainBuses();

    void buildEngines();

    // The input as the output, a mono input on the first two outputs; any
    // further output is cleared.
    void passInputThrough (juce::AudioBuffer<float>& buffer) noexcept;

    // Audio thread (or prepare): applies the values posted since the last block.
    void applyPendingControls() noexcept;
    void applyControl (int parameterIndex, float value) noexcept;

    ControlMailbox<ParameterIndex::count> pendingControls;
    std::unique_ptr<ModuleChain> moduleChain;
    GuiLink gui;

    bool lastPrepareSucceeded = true;

    // Brings `moduleOrder` up to the chain's word on the message thread after
    // a write from another thread. Destroyed before the chain.
    class ModuleOrderMirror final : public juce::AsyncUpdater
    {
    public:
        explicit ModuleOrderMirror (HalcyraProcessor& ownerToUse)
            : owner (ownerToUse) {}
        void handleAsyncUpdate() override;

    private:
        HalcyraProcessor& owner;
    };

    ModuleOrderMirror moduleOrderMirror{*this};

    // The per-product settings members as last loaded or saved.
    struct SavedSettings
    {
        double windowScale = 1.0;
        bool allowModulesToMove = true;
        bool limiting = false;
        bool stereoCorrelation = false;
        float brightness = 0.0f;
        float contrast = 0.0f;
    };

    SavedSettings savedSettings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HalcyraProcessor)
};
