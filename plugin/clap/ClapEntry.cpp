/*
 * Lets a host load the library and make instances of its one plug-in. The host reads clap_entry,
 * calls its init, asks it for the factory by id and then creates instances through that factory.
 * The entryUsers count ties the steps together: without an outstanding init, both the factory
 * lookup and the creation answer null. One descriptor, built on first use, serves the factory's
 * listing and the instances alike.
 */
#include "plugin/clap/ClapAbi.h"
#include "plugin/clap/ClapPlugin.h"

#include "core/maker/Identity.h"

#include <atomic>
#include <cstring>
#include <string>

// The library's one export: the entry the host finds by name, its plug-in
// factory and the descriptor of the one plug-in it makes.
namespace
{
using namespace clapabi;

// init and deinit may come in matching pairs more than once; the factory is
// offered while at least one init is outstanding.
std::atomic<int> entryUsers{0};

const clap_plugin_descriptor& halcyraDescriptor()
{
    static const char* const features[]{CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO, nullptr};
    // The descriptor below keeps only the character pointers of these two strings, so they must be
    // static and be built before it.
    static const std::string manualUrl = std::string (identity::vendorUrl) + identity::manualPath;
    static const std::string supportUrl = std::string ("mailto:") + identity::vendorEmail;

    static const clap_plugin_descriptor descriptor{
        clapVersion,
        identity::bundleId,
        identity::productName,
        identity::companyName,
        identity::vendorUrl,
        manualUrl.c_str(),
        supportUrl.c_str(),
        identity::versionString,
        "",
        features,
    };

    return descriptor;
}

// Declared ahead because the table needs these functions while they in turn compare the factory
// they are given with the table's address.
uint32_t factoryPluginCount (const clap_plugin_factory* factory);
const clap_plugin_descriptor* factoryDescriptor (const clap_plugin_factory* factory, uint32_t index);
const clap_plugin* factoryCreate (const clap_plugin_factory* factory, const clap_host* host, const char* pluginId);

const clap_plugin_factory pluginFactory{factoryPluginCount, factoryDescriptor, factoryCreate};

uint32_t factoryPluginCount (const clap_plugin_factory* factory)
{
    return factory == &pluginFactory ? 1u : 0u;
}

const clap_plugin_descriptor* factoryDescriptor (const clap_plugin_factory* factory, uint32_t index)
{
    return factory == &pluginFactory && index == 0 ? &halcyraDescriptor() : nullptr;
}

// Main thread. The processor is made here, once per instance.
const clap_plugin* factoryCreate (const clap_plugin_factory* factory, const clap_host* host, const char* pluginId)
{
    if (factory != &pluginFactory || host == nullptr || pluginId == nullptr || entryUsers.load() <= 0)
        return nullptr;

    if (!clap_version_is_compatible (host->clap_version) || std::strcmp (pluginId, halcyraDescriptor().id) != 0)
        return nullptr;

    auto* instance = ClapPlugin::create (*host, halcyraDescriptor());
    return instance != nullptr ? instance->getClapPlugin() : nullptr;
}

bool entryInit (const char* pluginPath)
{
    if (pluginPath == nullptr)
        return false;

    ++entryUsers;
    return true;
}

void entryDeinit()
{
    auto users = entryUsers.load();

    // A failed exchange reloads users, so zero is checked again on each turn and a surplus deinit
    // cannot take the count negative: from 1, one deinit stores 0 and a second changes nothing.
    while (users > 0 && !entryUsers.compare_exchange_weak (users, users - 1))
    {
    }
}

const void* entryGetFactory (const char* factoryId)
{
    if (factoryId == nullptr || entryUsers.load() <= 0)
        return nullptr;

    return std::strcmp (factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &pluginFactory : nullptr;
}
} // namespace

extern "C"
{
    // A const object at namespace scope has internal linkage in C++, so without this extern
    // declaration the definition below would not be exported.
    __attribute__ ((visibility ("default"))) extern const clapabi::clap_plugin_entry clap_entry;
}

const clapabi::clap_plugin_entry clap_entry{clapabi::clapVersion, entryInit, entryDeinit, entryGetFactory};
