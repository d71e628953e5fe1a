#include "tests/support/TemporaryHome.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{
// Every processor in the run, the plug-in's and the reference ones made by the
// tests, reads its settings from a fresh home folder, never the user's. The
// reference processors need the test binary's own JUCE; the plug-in brings
// and initialises its own copy.
class ClapEnvironment final : public testing::Environment
{
public:
    void SetUp() override
    {
        temporaryHome = std::make_unique<testsupport::TemporaryHome> ("halcyra-clap-tests");

        if (!temporaryHome->wasCreated())
            throw std::runtime_error ("cannot make a temporary home folder");

        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        initialiser.reset();
        temporaryHome.reset();
    }

private:
    std::unique_ptr<testsupport::TemporaryHome> temporaryHome;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

const auto* const environment = testing::AddGlobalTestEnvironment (new ClapEnvironment());
} // namespace
