/*
 * Checks the audio bus list held by a process-wide singleton: names, routes and the gain a sound
 * meets on its way out. A bus sends to one that stands before it in the list, down to Master at
 * index 0, and the gain of a chain is the product of the volumes along it. Since the list is
 * shared by the whole process, the fixture resets it around each test, which then builds the buses
 * it needs from Master alone.
 */
#include "engine/audio/audio_server.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class AudioServerTest : public testing::Test {
protected:
    // A bus left over from another test would shift the indices and counts asserted below.
    void SetUp() override { server().reset(); }
    void TearDown() override { server().reset(); }
    static AudioServer& server() { return *AudioServer::get_singleton(); }

    // A new bus is appended, so its index is the count less one. The bus named by `send` has to
    // exist already, or the route falls back to Master.
    int add_bus(const char* name, const char* send) {
        server().add_bus();
        int index = server().get_bus_count() - 1;
        EXPECT_TRUE(server().set_bus_name(index, name));
        server().set_bus_send(index, send);
        return index;
    }
};

}  // namespace

TEST_F(AudioServerTest, MasterComesFirstAndAnAddedBusFeedsIt) {
    ASSERT_EQ(server().get_bus_count(), 1);
    EXPECT_EQ(server().get_bus_name(0), AudioServer::MASTER);
    server().add_bus();
    EXPECT_EQ(server().get_bus_name(1), StringName("New Bus"));
    EXPECT_EQ(server().get_bus_send(1), AudioServer::MASTER);
    server().add_bus();
    EXPECT_EQ(server().get_bus_name(2), StringName("New Bus 2"));
    EXPECT_TRUE(server().set_bus_name(1, "Effects"));
    EXPECT_EQ(server().get_bus_index("Effects"), 1);
    EXPECT_FALSE(server().set_bus_name(2, "Effects"));  // names are unique
    EXPECT_FALSE(server().set_bus_name(0, "Main"));     // "Master" keeps its name
    EXPECT_EQ(server().get_bus_index("Nothing"), -1);
    // Removing index 0 changes nothing, while index 2 does go, taking the count from 3 to 2.
    server().remove_bus(0);
    EXPECT_EQ(server().get_bus_name(0), AudioServer::MASTER);
    server().remove_bus(2);
    EXPECT_EQ(server().get_bus_count(), 2);
}

TEST_F(AudioServerTest, TheGainChainMultipliesVolumesDownToMasterAndMuteSilencesIt) {
    int effects = add_bus("Effects", "Master");
    int weather = add_bus("Weather", "Effects");
    struct Row {
        float master_db, effects_db, weather_db;
        bool mute_master, mute_effects;
        const char* bus;
        double gain;
    };
    // Decibels add along the chain: Weather at -6, Effects at -6 and Master at -1.4116 make
    // -13.4116 dB, a gain of about 0.2135. A muted Effects silences Weather, which passes through
    // it, but not Master below it. An unknown bus name gets Master's gain.
    const Row rows[] = {
        {0, 0, 0, false, false, "Weather", 1.0},
        {-6, 0, 0, false, false, "Weather", std::pow(10.0, -6.0 / 20)},
        {-1.4116f, -6, -6, false, false, "Weather", std::pow(10.0, (-1.4116 - 12.0) / 20)},
        {-1.4116f, -6, -6, false, false, "Effects", std::pow(10.0, (-1.4116 - 6.0) / 20)},
        {-1.4116f, -6, -6, false, false, "Master", std::pow(10.0, -1.4116 / 20)},
        {0, -80, 0, false, false, "Weather", 1e-4},
        {0, 0, 0, false, true, "Weather", 0.0},
        {0, 0, 0, true, false, "Effects", 0.0},
        {0, 0, 0, false, true, "Master", 1.0},
        {-3, 0, 0, false, false, "NoSuchBus", std::pow(10.0, -3.0 / 20)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.bus << " " << r.master_db << " " << r.effects_db);
        // Every row sets all the volumes and mutes, so nothing carries over from the row before.
        server().set_bus_volume_db(0, r.master_db);
        server().set_bus_volume_db(effects, r.effects_db);
        server().set_bus_volume_db(weather, r.weather_db);
        server().set_bus_mute(0, r.mute_master);
        server().set_bus_mute(effects, r.mute_effects);
        EXPECT_NEAR(server().get_bus_chain_gain(r.bus), r.gain, 1e-6);
    }
}

TEST_F(AudioServerTest, RoutingOnlyPointsBackSoItCannotLoop) {
    int a = add_bus("A", "Master");
    int b = add_bus("B", "A");
    server().set_bus_send(a, "B");  // a later bus: refused, A feeds Master
    EXPECT_EQ(server().get_bus_send(a), AudioServer::MASTER);
    EXPECT_EQ(server().get_bus_send(b), StringName("A"));
    server().set_bus_send(b, "Missing");
    EXPECT_EQ(server().get_bus_send(b), AudioServer::MASTER);
    server().set_bus_send(b, "A");
    EXPECT_TRUE(server().set_bus_name(a, "Effects"));  // a rename keeps the route
    EXPECT_EQ(server().get_bus_send(b), StringName("Effects"));
    // NaN must not be stored, as it would spread through every product of the chain.
    server().set_bus_volume_db(b, NAN);
    EXPECT_EQ(server().get_bus_volume_db(b), 0.0f);
}
