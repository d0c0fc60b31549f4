#include "engine/net/offline_multiplayer_peer.h"

Error OfflineMultiplayerPeer::put_packet(int64_t target, const uint8_t*, size_t, int, TransferMode) {
    // A broadcast reaches every other peer, of which there are none; a named peer does not exist.
    return target == TARGET_PEER_BROADCAST ? OK : ERR_DOES_NOT_EXIST;
}
