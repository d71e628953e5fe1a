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
        char folder[] = "/tmp/halcyra-clap-tests-XXXXXX";

        if (mkdtemp (folder) == nullptr)
            throw std::runtime_error ("cannot make a temporary home folder");

        home = folder;
        setenv ("HOME", folder, 1);
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        initialiser.reset();
        juce::File (home).deleteRecursively();
    }

private:
    std::string home;
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

const auto* const environment = testing::AddGlobalTestEnvironment (new ClapEnvironment());
} // namespace
