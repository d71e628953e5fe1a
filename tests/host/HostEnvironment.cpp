#include "tools/hostkit/XErrorHandler.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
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

        if (const char* previous = std::getenv ("HOME"))
            previousHome = previous;

        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("halcyra-host-tests-home-" + juce::String (getpid()), "", false);
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");

        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        initialiser.reset();

        if (previousHome.isNotEmpty())
            setenv ("HOME", previousHome.toRawUTF8(), 1);

        home.deleteRecursively();
    }

private:
    juce::File home;
    juce::String previousHome;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

const auto* const environment = testing::AddGlobalTestEnvironment (new HostEnvironment());
} // namespace
