/*
 * Reads interface addresses directly and runs the blocking getaddrinfo on a detached thread per
 * name. A lookup's Item is shared between the queue and its thread, and callers follow it by id
 * through its status. The queue's map has no lock, so the lookup functions must be called from one
 * thread.
 */
#include "engine/net/ip.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace {

struct Item {
    std::atomic<int> status{IP::RESOLVER_STATUS_WAITING};
    std::mutex lock;
    String address;
};

struct Queue {
    // Shared with the worker, which can still write its result after erase_resolve_item has
    // dropped the entry here.
    std::unordered_map<int, std::shared_ptr<Item>> items;
    int next = 1;
};

Queue& queue() {
    static Queue q;
    return q;
}

void resolve(std::shared_ptr<Item> item, String host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // One socket type, so the resolver does not list the same address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    String address;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
        char text[INET_ADDRSTRLEN] = {};
        auto* sa = reinterpret_cast<sockaddr_in*>(found->ai_addr);
        if (inet_ntop(AF_INET, &sa->sin_addr, text, sizeof text)) address = text;
    }
    if (found) freeaddrinfo(found);
    std::lock_guard<std::mutex> guard(item->lock);
    // The address goes in before the status, so whoever sees DONE finds it complete.
    item->address = address;
    item->status = address.empty() ? IP::RESOLVER_STATUS_ERROR : IP::RESOLVER_STATUS_DONE;
}

}  // namespace

std::vector<String> IP::get_local_addresses() {
    std::vector<String> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // An interface without an address has a null ifa_addr, hence the first test.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        char text[INET_ADDRSTRLEN] = {};
        auto* sa = reinterpret_cast<sockaddr_in*>(i->ifa_addr);
        if (inet_ntop(AF_INET, &sa->sin_addr, text, sizeof text)) out.emplace_back(text);
    }
    freeifaddrs(list);
    return out;
}

int IP::resolve_hostname_queue_item(const String& host) {
    auto item = std::make_shared<Item>();
    Queue& q = queue();
    int id = q.next++;
    q.items[id] = item;
    in_addr parsed{};
    if (inet_pton(AF_INET, host.c_str(), &parsed) == 1) {
        // No thread knows the item yet, so no lock is needed.
        item->address = host;
        item->status = RESOLVER_STATUS_DONE;
    } else if (host.empty() || host.size() > 253) {
        item->status = RESOLVER_STATUS_ERROR;
    } else {
        std::thread(resolve, item, host).detach();
    }
    return id;
}

IP::ResolverStatus IP::get_resolve_item_status(int id) {
    auto it = queue().items.find(id);
    return it == queue().items.end() ? RESOLVER_STATUS_NONE
                                     : static_cast<ResolverStatus>(it->second->status.load());
}

String IP::get_resolve_item_address(int id) {
    auto it = queue().items.find(id);
    if (it == queue().items.end()) return String();
    std::lock_guard<std::mutex> guard(it->second->lock);
    return it->second->address;
}

void IP::erase_resolve_item(int id) {
    queue().items.erase(id);
}
