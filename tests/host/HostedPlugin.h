#pragma once

#include "tools/hostkit/PluginHost.h"

#include <gtest/gtest.h>

#include <ostream>

// The plug-in files built in this tree, as a host finds them. The paths
// come from the build (HostTests.cmake).
struct BuiltPlugin
{
    const char* label;      // test name suffix
    const char* formatName; // as JUCE's hosting names the format
    const char* path;
};

inline const BuiltPlugin builtPlugins[] = {
    {"VST3", "VST3", HALCYRA_TEST_VST3_FILE},
    {"VST2", "VST", HALCYRA_TEST_VST2_FILE},
};

inline std::ostream& operator<< (std::ostream& out, const BuiltPlugin& plugin)
{
    return out << plugin.label;
}

inline std::string builtPluginName (const testing::TestParamInfo<BuiltPlugin>& info)
{
    return info.param.label;
}

// One fresh instance of a built plug-in per test, loaded through the host
// kit at 48 kHz with blocks of up to 512 samples.
class PluginFixture : public testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int maximumBlockSize = 512;

    void load (const BuiltPlugin& built)
    {
        plugin = host.load (juce::File (built.path), sampleRate, maximumBlockSize);
        ASSERT_NE (plugin.instance, nullptr) << plugin.error;
    }

    juce::AudioPluginInstance& instance() { return *plugin.instance; }

    hostkit::PluginHost host; // outlives the instance
    hostkit::LoadedPlugin plugin;
};

// A test run once per built plug-in file.
class HostedPlugin : public PluginFixture,
                     public testing::WithParamInterface<BuiltPlugin>
{
protected:
    void SetUp() override { load (GetParam()); }
};

#define HALCYRA_INSTANTIATE_FOR_BUILT_PLUGINS(suite) \
    INSTANTIATE_TEST_SUITE_P (Built, suite, testing::ValuesIn (builtPlugins), builtPluginName)
