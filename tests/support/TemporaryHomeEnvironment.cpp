#include <juce_core/juce_core.h>

#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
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
        temporaryHome = std::make_unique<testsupport::TemporaryHome> ("halcyra-tests-home");
    }

    void TearDown() override
    {
        temporaryHome.reset();
    }

private:
    std::unique_ptr<testsupport::TemporaryHome> temporaryHome;
};

const auto* const environment = testing::AddGlobalTestEnvironment (new TemporaryHome());
} // namespace
