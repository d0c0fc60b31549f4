/*
 * Checks the list of local addresses and the queued name lookup, in which a caller gets an id,
 * polls its status, reads the address and finally erases the item.
 */
#include "engine/net/ip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

TEST(IP, ListsTheMachinesIPv4AddressesWithLoopback) {
    std::vector<String> addresses = IP::get_local_addresses();
    EXPECT_NE(std::find(addresses.begin(), addresses.end(), "127.0.0.1"), addresses.end());
    for (const String& a : addresses) EXPECT_EQ(std::count(a.begin(), a.end(), '.'), 3) << a;
}

TEST(IP, ResolvesWithoutHoldingTheCaller) {
    // A dotted address is done by the first status check, so no waiting loop is needed here.
    int dotted = IP::resolve_hostname_queue_item("127.0.0.1");
    EXPECT_EQ(IP::get_resolve_item_status(dotted), IP::RESOLVER_STATUS_DONE);
    EXPECT_EQ(IP::get_resolve_item_address(dotted), "127.0.0.1");

    int named = IP::resolve_hostname_queue_item("localhost");
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (IP::get_resolve_item_status(named) == IP::RESOLVER_STATUS_WAITING &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(IP::get_resolve_item_status(named), IP::RESOLVER_STATUS_DONE);
    // `rfind` from position 0 matches at the start alone, so any 127.x.x.x address passes.
    EXPECT_EQ(IP::get_resolve_item_address(named).rfind("127.", 0), 0u);

    int empty = IP::resolve_hostname_queue_item("");
    EXPECT_EQ(IP::get_resolve_item_status(empty), IP::RESOLVER_STATUS_ERROR);
    for (int id : {dotted, named, empty}) IP::erase_resolve_item(id);
    // An erased id stays harmless to ask about: it reads as NONE with an empty address.
    EXPECT_EQ(IP::get_resolve_item_status(dotted), IP::RESOLVER_STATUS_NONE);
    EXPECT_EQ(IP::get_resolve_item_address(dotted), "");
}
