#include "core/HalcyraProcessor.h"
#include "editor/HalcyraEditor.h"
#include "kit/KitLink.h"

// Every format wrapper calls this once per plug-in instance, on the host's
// main thread, and owns the result. The processor reaches the layers above
// the core (the GUI kit and the editor) only through this link.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto link = verdel::kitGuiLink();
    link.createEditor = [] (HalcyraProcessor& processor) -> juce::AudioProcessorEditor*
    { return new HalcyraEditor (processor); };
    return new HalcyraProcessor (link);
}
