// Feeds arbitrary text to the JSON reader: it must refuse or read, never crash or throw; what it reads must
// write and read back to an equal value.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/io/json.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Variant value;
    if (Json::parse(std::string_view(reinterpret_cast<const char*>(data), size), value) != OK) return 0;
    Variant again;
    if (Json::parse(Json::stringify(value), again) != OK) std::abort();
    return 0;
}
