// Feeds arbitrary bytes to the value decoder: it must refuse or decode, never crash, leak or read past the
// input; what it decodes must encode back to the very same bytes.
#include <cstdint>
#include <cstdlib>

#include "engine/core/variant_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Variant value;
    if (VariantCodec::decode(data, size, value, size_t(1) << 24) != OK) return 0;
    PackedByteArray again = VariantCodec::encode(value);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    return 0;
}
