#pragma once

#include <vector>

#include "engine/core/variant.h"

// The machine's own IPv4 addresses, and host names looked up on a worker thread so that the frame never
// waits on the resolver: queue a name, then ask each frame whether its address has come.
class IP {
public:
    enum ResolverStatus {
        RESOLVER_STATUS_NONE,
        RESOLVER_STATUS_WAITING,
        RESOLVER_STATUS_DONE,
        RESOLVER_STATUS_ERROR
    };

    // Every IPv4 address of the machine's interfaces that are up, loopback included, in dotted form.
    static std::vector<String> get_local_addresses();

    // Starts looking up `host`; answers the item's id. A dotted IPv4 address is done at once.
    static int resolve_hostname_queue_item(const String& host);
    static ResolverStatus get_resolve_item_status(int id);
    // The first IPv4 address found, empty until done.
    static String get_resolve_item_address(int id);
    // Forgets the item; a lookup still under way finishes unseen.
    static void erase_resolve_item(int id);
};
