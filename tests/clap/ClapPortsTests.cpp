/*
 * Checks how the instance describes its audio ports and the channel layouts a host may select. The
 * fixture fetches the two port extensions once, and its helper reads the current description of
 * the port on either side. The layout test collects configuration ids in its first pass and
 * selects them in its second, reading the ports after each selection, while the last test tries a
 * selection on a running instance.
 */
#include "ClapTestHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using namespace clapabi;

class ClapPorts : public testing::Test
{
protected:
    // Reads port 0 of the given direction. If the call fails, the failure is recorded and the
    // caller gets a zeroed description, since a fatal assertion cannot be used in a function that
    // returns a value.
    clap_audio_port_info port (bool isInput) const
    {
        clap_audio_port_info info{};
        EXPECT_TRUE (ports.get (plugin.get(), 0, isInput, &info));
        return info;
    }

    clapTest::TestHost host;
    clapTest::Instance plugin{host};
    const clap_plugin_audio_ports& ports = plugin.extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    const clap_plugin_audio_ports_config& configs = plugin.extension<clap_plugin_audio_ports_config> (CLAP_EXT_AUDIO_PORTS_CONFIG);
};

TEST_F (ClapPorts, OneMainStereoPortEachWayByDefault)
{
    EXPECT_EQ (ports.count (plugin.get(), true), 1u);
    EXPECT_EQ (ports.count (plugin.get(), false), 1u);

    for (const bool isInput : {true, false})
    {
        const auto info = port (isInput);
        EXPECT_STREQ (info.name, isInput ? "Input" : "Output");
        // Tested for equality, so an additional flag, such as one for 64-bit samples, would fail.
        EXPECT_EQ (info.flags, CLAP_AUDIO_PORT_IS_MAIN) << "32-bit only, main";
        EXPECT_EQ (info.channel_count, 2u);
        EXPECT_STREQ (info.port_type, CLAP_PORT_STEREO);
        // Names port 0 on the opposite side as the partner for processing in place.
        EXPECT_EQ (info.in_place_pair, 0u);
    }
}

TEST_F (ClapPorts, ConfigsAreTheLayoutsTheProcessorAccepts)
{
    struct Expected
    {
        const char* name;
        uint32_t inputs;
        uint32_t outputs;
    };

    // The order is that of the configuration indexes, so reordering the layouts in the plug-in
    // means changing this table too.
    const Expected expected[]{{"Stereo", 2, 2}, {"Mono", 1, 1}, {"Mono to Stereo", 1, 2}};
    // Fatal on a mismatch, because the loops below use the same index for the table and the
    // configurations.
    ASSERT_EQ (configs.count (plugin.get()), std::size (expected));

    std::vector<clap_id> ids;

    for (uint32_t i = 0; i < std::size (expected); ++i)
    {
        clap_audio_ports_config config{};
        ASSERT_TRUE (configs.get (plugin.get(), i, &config));

        EXPECT_STREQ (config.name, expected[i].name);
        EXPECT_EQ (config.input_port_count, 1u);
        EXPECT_EQ (config.output_port_count, 1u);
        EXPECT_TRUE (config.has_main_input);
        EXPECT_TRUE (config.has_main_output);
        EXPECT_EQ (config.main_input_channel_count, expected[i].inputs) << config.name;
        EXPECT_EQ (config.main_output_channel_count, expected[i].outputs) << config.name;
        EXPECT_STREQ (config.main_input_port_type, expected[i].inputs == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO);
        EXPECT_STREQ (config.main_output_port_type, expected[i].outputs == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO);
        // Appended in index order, so ids[i] belongs to expected[i] in the second pass.
        ids.push_back (config.id);
    }

    // Selecting each gives the ports its layout, and the default back again.
    for (auto order : {std::vector<size_t>{1, 2, 0}, std::vector<size_t>{2, 1, 0}})
    {
        // Starting from layout 0, the two orders run 0, 1, 2, 0 and then 0, 2, 1, 0. Together they
        // make all six possible changes from one layout to another and end on the default.
        for (const auto i : order)
        {
            ASSERT_TRUE (configs.select (plugin.get(), ids[i])) << expected[i].name;

            const auto in = port (true);
            const auto out = port (false);
            EXPECT_EQ (in.channel_count, expected[i].inputs) << expected[i].name;
            EXPECT_EQ (out.channel_count, expected[i].outputs) << expected[i].name;
            EXPECT_STREQ (in.port_type, expected[i].inputs == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO);
            EXPECT_STREQ (out.port_type, expected[i].outputs == 1 ? CLAP_PORT_MONO : CLAP_PORT_STEREO);

            // Sharing a buffer needs the same channel count on both sides. Mono to stereo has 1
            // against 2, so both ports must report no partner.
            const auto inPlace = expected[i].inputs == expected[i].outputs;
            EXPECT_EQ (in.in_place_pair, inPlace ? 0u : CLAP_INVALID_ID) << expected[i].name;
            EXPECT_EQ (out.in_place_pair, inPlace ? 0u : CLAP_INVALID_ID) << expected[i].name;
        }
    }
}

TEST_F (ClapPorts, ConfigCannotChangeWhileActive)
{
    plugin.start (48000.0, 128);
    EXPECT_FALSE (configs.select (plugin.get(), 1));
    // The refused selection must also leave the layout as it was, so the input still has its two
    // channels.
    EXPECT_EQ (port (true).channel_count, 2u);
}
} // namespace
