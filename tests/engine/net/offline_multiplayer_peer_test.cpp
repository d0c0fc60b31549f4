/*
 * Checks that an offline peer acts as a connected server with id 1, accepts a packet for target 0,
 * refuses one for peer 2, and has no event after polling.
 */
#include "engine/net/offline_multiplayer_peer.h"

#include <gtest/gtest.h>

TEST(OfflineMultiplayerPeer, IsAConnectedHostWithNobodyElse) {
    OfflineMultiplayerPeer peer;
    EXPECT_EQ(peer.get_unique_id(), 1);
    EXPECT_TRUE(peer.is_server());
    EXPECT_EQ(peer.get_connection_status(), MultiplayerPeer::CONNECTION_CONNECTED);
    uint8_t byte = 1;
    EXPECT_EQ(peer.put_packet(0, &byte, 1, 0, MultiplayerPeer::TRANSFER_MODE_RELIABLE), OK);
    EXPECT_EQ(peer.put_packet(2, &byte, 1, 0, MultiplayerPeer::TRANSFER_MODE_RELIABLE), ERR_DOES_NOT_EXIST);
    peer.poll();
    EXPECT_FALSE(peer.has_event());
}
