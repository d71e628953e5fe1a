#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

namespace
{
// JUCE's singletons (message manager, timers) for every test in the binary.
class JuceEnvironment final : public testing::Environment
{
public:
    void SetUp() override { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

const auto* const environment = testing::AddGlobalTestEnvironment (new JuceEnvironment());
} // namespace
