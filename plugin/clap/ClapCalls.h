#pragma once

#include "plugin/clap/ClapPlugin.h"

// The C functions the host calls forward to the instance behind the plug-in
// pointer. A null or foreign pointer answers with the failure value, and no
// exception crosses into the host.
template <typename Result, typename Call>
Result callPlugin (const clapabi::clap_plugin* clapPlugin, Result failure, Call&& call) noexcept
{
    auto* instance = ClapPlugin::fromClap (clapPlugin);

    if (instance == nullptr)
        return failure;

    try
    {
        return call (*instance);
    }
    catch (...)
    {
        return failure;
    }
}

template <typename Call>
void callPlugin (const clapabi::clap_plugin* clapPlugin, Call&& call) noexcept
{
    auto* instance = ClapPlugin::fromClap (clapPlugin);

    if (instance == nullptr)
        return;

    try
    {
        call (*instance);
    }
    catch (...)
    {
    }
}
