#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

namespace
{
// Every test in the binary runs with HOME at a fresh temporary folder, so no
// processor or settings store touches the user's documents folder. Tests that
// need their own empty folder point HOME elsewhere for their duration.
class TemporaryHome final : public testing::Environment
{
public:
    void SetUp() override
    {
        if (const char* previous = std::getenv ("HOME"))
            previousHome = previous;

        home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getNonexistentChildFile ("halcyra-tests-home-" + juce::String (getpid()), "", false);
        home.createDirectory();
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        if (previousHome.isNotEmpty())
            setenv ("HOME", previousHome.toRawUTF8(), 1);

        home.deleteRecursively();
    }

private:
    juce::File home;
    juce::String previousHome;
};

const auto* const environment = testing::AddGlobalTestEnvironment (new TemporaryHome());
} // namespace
