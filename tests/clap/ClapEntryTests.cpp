/*
 * Exercises the library's CLAP entry, then its plug-in factory, then instances made through that
 * factory. The first tests call init and deinit by hand and watch when get_factory answers, while
 * the factory tests hold an EntryUse for as long as they need the factory. Init and deinit calls
 * have to balance, because the lifetime test starts by expecting no factory at all.
 */
#include "ClapTestHost.h"

#include "core/ParameterTable.h"
#include "core/maker/Identity.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace clapabi;
using clapTest::entry;

TEST (ClapEntry, ReportsClapVersion118)
{
    const auto& version = entry().clap_version;
    EXPECT_EQ (version.major, 1u);
    EXPECT_EQ (version.minor, 1u);
    EXPECT_EQ (version.revision, 8u);
}

TEST (ClapEntry, OffersTheFactoryOnlyBetweenInitAndDeinit)
{
    // No init has happened yet, so no factory is handed out. The init with a null path must fail,
    // and the good init that follows shows the failure did no lasting harm.
    EXPECT_EQ (entry().get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);
    EXPECT_FALSE (entry().init (nullptr));

    ASSERT_TRUE (entry().init (clapTest::libraryPath()));
    EXPECT_NE (entry().get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);
    EXPECT_EQ (entry().get_factory ("clap.preset-discovery-factory"), nullptr);
    EXPECT_EQ (entry().get_factory (nullptr), nullptr);

    // Nested pairs: the factory stays until the last deinit.
    ASSERT_TRUE (entry().init (clapTest::libraryPath()));
    // Two inits are open, so this deinit leaves one and the factory stays. The next one leaves
    // none and withdraws it.
    entry().deinit();
    EXPECT_NE (entry().get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);
    entry().deinit();
    EXPECT_EQ (entry().get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);

    // A deinit too many changes nothing.
    entry().deinit();
    // Had the surplus deinit pushed a count to -1, this init would only bring it back to 0 and the
    // factory would still be missing.
    ASSERT_TRUE (entry().init (clapTest::libraryPath()));
    EXPECT_NE (entry().get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);
    entry().deinit();
}

TEST (ClapFactory, DescribesOnePlugin)
{
    const clapTest::EntryUse use;
    const auto* factory = use.factory();
    ASSERT_NE (factory, nullptr);

    EXPECT_EQ (factory->get_plugin_count (factory), 1u);
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);

    const auto* descriptor = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (descriptor, nullptr);

    EXPECT_EQ (descriptor->clap_version.major, 1u);
    EXPECT_EQ (descriptor->clap_version.minor, 1u);
    EXPECT_EQ (descriptor->clap_version.revision, 8u);
    EXPECT_STREQ (descriptor->id, "com.Brindlemax.Halcyra");
    EXPECT_STREQ (descriptor->name, "Halcyra");
    EXPECT_STREQ (descriptor->vendor, "Brindlemax");
    EXPECT_STREQ (descriptor->version, "1.3.0");
    EXPECT_STREQ (descriptor->url, identity::vendorUrl);
    EXPECT_EQ (std::string (descriptor->manual_url), std::string (identity::vendorUrl) + identity::manualPath);
    EXPECT_NE (descriptor->support_url, nullptr);
    EXPECT_NE (descriptor->description, nullptr);

    std::vector<std::string> features;

    // The list ends with a null pointer. Testing the array itself as well turns a missing list
    // into an empty vector, which fails the comparison below instead of crashing.
    for (auto* feature = descriptor->features; feature != nullptr && *feature != nullptr; ++feature)
        features.emplace_back (*feature);

    EXPECT_EQ (features, (std::vector<std::string>{"audio-effect", "stereo"}));
}

TEST (ClapFactory, CreateRefusesBadArguments)
{
    const clapTest::EntryUse use;
    const auto* factory = use.factory();
    ASSERT_NE (factory, nullptr);

    clapTest::TestHost host;
    // The copy differs from the accepted host in its version alone, so a refusal can only be due
    // to 0.9.0.
    auto oldHost = *host.get();
    oldHost.clap_version = {0, 9, 0};

    struct Row
    {
        const char* what;
        const clap_plugin_factory* factory;
        const clap_host* host;
        const char* id;
    };

    // The id that is one letter short would slip past a comparison that stops at the end of the
    // shorter string.
    const Row rows[]{
        {"null host", factory, nullptr, "com.Brindlemax.Halcyra"},
        {"null id", factory, host.get(), nullptr},
        {"unknown id", factory, host.get(), "com.Brindlemax.Other"},
        {"id prefix", factory, host.get(), "com.Brindlemax.Halcyr"},
        {"host before CLAP 1", factory, &oldHost, "com.Brindlemax.Halcyra"},
        {"null factory", nullptr, host.get(), "com.Brindlemax.Halcyra"},
    };

    // The function pointer comes from the valid factory in each row, and only the argument
    // row.factory may be null.
    for (const auto& row : rows)
        EXPECT_EQ (factory->create_plugin (row.factory, row.host, row.id), nullptr) << row.what;

    EXPECT_EQ (factory->get_plugin_count (nullptr), 0u);
    EXPECT_EQ (factory->get_plugin_descriptor (nullptr, 0), nullptr);
}

TEST (ClapFactory, CreatesIndependentInstances)
{
    clapTest::TestHost host;
    clapTest::Instance first (host);
    clapTest::Instance second (host);

    const auto mix = clapTest::paramId (ParameterIndex::masterMix);
    clapTest::EventList events;
    events.paramValue (0, mix, 0.25);
    // Neither instance is active, so flush may run on this thread. 0.25 is exact in both float and
    // double, so it reads back unchanged.
    first.params().flush (first.get(), events.get(), nullptr);

    const auto initial = static_cast<double> (parameterTable[ParameterIndex::masterMix].initialValue);
    EXPECT_DOUBLE_EQ (first.value (mix), 0.25);
    EXPECT_DOUBLE_EQ (second.value (mix), initial);

    first.destroyNow();
    EXPECT_DOUBLE_EQ (second.value (mix), initial);
}

TEST (ClapFactory, CreateFailsOnceTheEntryIsDeinitialised)
{
    // Outlives the inner scope on purpose, so that the last call uses a pointer obtained while the
    // entry was still in use.
    const clap_plugin_factory* factory = nullptr;
    {
        const clapTest::EntryUse use;
        factory = use.factory();
        ASSERT_NE (factory, nullptr);
    }

    clapTest::TestHost host;
    EXPECT_EQ (factory->create_plugin (factory, host.get(), "com.Brindlemax.Halcyra"), nullptr);
}
