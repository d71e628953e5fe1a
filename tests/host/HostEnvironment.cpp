#include "tools/hostkit/XErrorHandler.h"

#include <juce_events/juce_events.h>

#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace
{
// The plug-ins run with HOME at a fresh temporary folder, so their settings
// and presets never touch the user's own; JUCE's message manager exists for
// the whole binary, as in a host.
class HostEnvironment final : public testing::Environment
{
public:
    void SetUp() override
    {
        hostkit::installXErrorHandler();

        temporaryHome = std::make_unique<testsupport::TemporaryHome> ("halcyra-host-tests-home");
        unsetenv ("XDG_CONFIG_HOME");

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

const auto* const environment = testing::AddGlobalTestEnvironment (new HostEnvironment());
} // namespace
