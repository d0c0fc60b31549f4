// Feeds arbitrary bytes to the decoder of remote calls, the first code that reads what a peer sent.
#include <cstddef>
#include <cstdint>

#include "engine/net/remote_call_packet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    String name;
    Array args;
    if (RemoteCallPacket::decode(data, size, name, args) == OK) {
        // Whatever decodes must encode again to the very same bytes.
        PackedByteArray again;
        if (RemoteCallPacket::encode(StringName(name), args, again) != OK) __builtin_trap();
        if (again.size() != size) __builtin_trap();
        for (size_t i = 0; i < size; ++i)
            if (again[i] != data[i]) __builtin_trap();
    }
    return 0;
}
