#include "core/HalcyraProcessor.h"
#include "kit/KitLink.h"

// Every format wrapper calls this once per plug-in instance, on the host's
// main thread, and owns the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new HalcyraProcessor (verdel::kitGuiLink());
}
