// Feeds arbitrary bytes to the checkpoint reader as the payload of a file with a good magic and digest, so
// they reach decoding, the migrations and every rule: the reader must refuse or read, never crash, and what
// it accepts must pass the rules again unchanged.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/variant_codec.h"
#include "engine/io/crypto.h"
#include "engine/io/files.h"
#include "game/world/save_game.h"

namespace {

const String& scratch_file() {
    static const String file = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvel-fuzz-XXXXXX").string();
        int fd = ::mkstemp(pattern.data());
        if (fd < 0) std::abort();
        ::close(fd);
        return String(pattern);
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PackedByteArray bytes(SaveGame::MAGIC, SaveGame::MAGIC + SaveGame::MAGIC_SIZE);
    const PackedByteArray digest = Crypto::sha256(data, size);
    bytes.insert(bytes.end(), digest.begin(), digest.end());
    bytes.insert(bytes.end(), data, data + size);
    if (Files::write_file(scratch_file(), bytes) != OK) std::abort();
    Dictionary read = SaveGame::_read_file(scratch_file());
    if (read.empty()) return 0;
    const PackedByteArray once = VariantCodec::encode(Variant(read));
    if (!SaveGame::_valid(read) || VariantCodec::encode(Variant(read)) != once) std::abort();
    return 0;
}
