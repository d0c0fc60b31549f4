/*
 * Exercises the UDP socket class over real loopback sockets, binding to port 0 so that the system
 * picks a free port. A receiver is bound first, its port is read back with get_local_port, and the
 * sender is pointed at that port. Since delivery is asynchronous, the tests that count arrivals
 * poll through read or sleep for 20 ms before they look.
 */
#include "engine/net/packet_peer_udp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Datagrams = std::vector<PacketPeerUDP::Datagram>;

// Loopback delivery is quick but not instant: read until `want` datagrams came or a second passed.
Datagrams read(PacketPeerUDP& socket, size_t want, int max_count = 64, size_t max_size = 1472) {
    Datagrams got;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (got.size() < want && std::chrono::steady_clock::now() < end) {
        socket.receive(got, max_count, max_size);
        if (got.size() < want) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return got;
}

TEST(PacketPeerUDP, ExchangesDatagramsOnLoopbackWithTheSendersAddress) {
    PacketPeerUDP server, client;
    ASSERT_EQ(server.bind(0, "127.0.0.1"), OK);
    ASSERT_GT(server.get_local_port(), 0);
    ASSERT_EQ(client.connect_to_host("127.0.0.1", server.get_local_port()), OK);
    EXPECT_TRUE(client.is_connected());
    ASSERT_GT(client.get_local_port(), 0);

    ASSERT_EQ(client.put_packet(PackedByteArray{1, 2, 3}), OK);
    Datagrams got = read(server, 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].data, (PackedByteArray{1, 2, 3}));
    EXPECT_EQ(got[0].address, "127.0.0.1");
    EXPECT_EQ(got[0].port, client.get_local_port());

    // The server was bound but not connected, so it needs a destination before it can send. Taking
    // it from the received datagram proves that the reported address can be replied to.
    ASSERT_EQ(server.set_dest_address(got[0].address, got[0].port), OK);
    ASSERT_EQ(server.put_packet(PackedByteArray{9}), OK);
    Datagrams back = read(client, 1);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].data, PackedByteArray{9});
    EXPECT_EQ(back[0].port, server.get_local_port());
}

TEST(PacketPeerUDP, TakesAtMostTheAskedCountPerPollAndDropsOversizeDatagrams) {
    PacketPeerUDP server, client;
    ASSERT_EQ(server.bind(0, "127.0.0.1"), OK);
    ASSERT_EQ(client.connect_to_host("127.0.0.1", server.get_local_port()), OK);
    // One byte over the limit of 1472 given to receive below, and one that fits it exactly.
    PackedByteArray big(1473, 0xAB), fits(1472, 0xCD);
    ASSERT_EQ(client.put_packet(big), OK);
    ASSERT_EQ(client.put_packet(fits), OK);
    for (uint8_t i = 0; i < 5; ++i) ASSERT_EQ(client.put_packet(&i, 1), OK);
    // receive is called directly here, without the retries of read, so all seven datagrams must
    // have arrived first.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

    Datagrams got;
    EXPECT_EQ(server.receive(got, 3, 1472), 2);  // the oversize one used up a place but is not delivered
    EXPECT_EQ(server.get_oversize_count(), 1u);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].data, fits);
    got.clear();
    // The first call used up the big one, the fitting one and byte 0, which leaves the four
    // datagrams with bytes 1 to 4.
    EXPECT_EQ(server.receive(got, 100, 1472), 4);
    EXPECT_EQ(server.receive(got, 100, 1472), 0);
}

TEST(PacketPeerUDP, AConnectedSocketHearsOnlyItsPeer) {
    PacketPeerUDP a, b, stranger;
    ASSERT_EQ(a.bind(0, "127.0.0.1"), OK);
    ASSERT_EQ(b.bind(0, "127.0.0.1"), OK);
    ASSERT_EQ(a.connect_to_host("127.0.0.1", b.get_local_port()), OK);
    ASSERT_EQ(stranger.set_dest_address("127.0.0.1", a.get_local_port()), OK);
    // The stranger sends before b does, so without filtering its 6 would normally be read ahead of
    // the 7.
    ASSERT_EQ(stranger.put_packet(PackedByteArray{6}), OK);
    ASSERT_EQ(b.set_dest_address("127.0.0.1", a.get_local_port()), OK);
    ASSERT_EQ(b.put_packet(PackedByteArray{7}), OK);
    Datagrams got = read(a, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // receive appends to the list, so a late datagram from the stranger would raise the size to 2.
    a.receive(got, 10);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].data, PackedByteArray{7});
}

TEST(PacketPeerUDP, RefusesBadAddressesAndSendsWithoutADestination) {
    PacketPeerUDP s;
    // A host name is refused rather than looked up.
    EXPECT_EQ(s.bind(0, "localhost"), ERR_INVALID_PARAMETER);
    EXPECT_EQ(s.bind(-1), ERR_INVALID_PARAMETER);
    EXPECT_EQ(s.connect_to_host("256.1.1.1", 80), ERR_INVALID_PARAMETER);
    EXPECT_EQ(s.connect_to_host("127.0.0.1", 0), ERR_INVALID_PARAMETER);
    EXPECT_EQ(s.put_packet(PackedByteArray{1}), ERR_UNCONFIGURED);
    ASSERT_EQ(s.bind(0, "127.0.0.1"), OK);
    // Binding the same object twice gives the same error as binding another socket to a taken
    // port.
    EXPECT_EQ(s.bind(0, "127.0.0.1"), ERR_ALREADY_IN_USE);
    PacketPeerUDP t;
    EXPECT_EQ(t.bind(s.get_local_port(), "127.0.0.1"), ERR_ALREADY_IN_USE);
    // Nothing is listening there: the send itself succeeds, and reading afterwards neither blocks nor fails.
    ASSERT_EQ(t.connect_to_host("127.0.0.1", s.get_local_port() == 65535 ? 65534 : s.get_local_port() + 1),
              OK);
    EXPECT_EQ(t.put_packet(PackedByteArray{1}), OK);
    Datagrams got;
    EXPECT_EQ(t.receive(got, 10), 0);
}

}  // namespace
