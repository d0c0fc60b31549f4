#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include "engine/core/pcg32.h"
#include "engine/core/variant_codec.h"

namespace {

// A dictionary of about 1 MiB of mixed kinds, shaped like a checkpoint: records with positions, names,
// counters and texts, a few byte rasters and long lists.
const Dictionary& mixed_dictionary() {
    static const Dictionary root = [] {
        Pcg32 rng(7);
        Dictionary root;
        size_t size = 0;
        int i = 0;
        while (size < (size_t(1) << 20)) {
            Dictionary record;
            record["kind"] = (i % 3 == 0) ? "pine" : "boulder";
            record["id"] = StringName(fmt::format("entity_{}", i % 64));
            record["position"] = Vector2(static_cast<float>(rng.randf_range(-4096, 4096)),
                                         static_cast<float>(rng.randf_range(-2688, 2688)));
            record["hits"] = static_cast<int64_t>(rng.randi_range(0, 5));
            record["life"] = rng.randf();
            record["out"] = (i & 1) == 0;
            record["tint"] = Color(0.9f, 0.95f, 1.0f);
            record["slots"] = Array{Dictionary{{"id", StringName("wood")}, {"count", 12}}, Dictionary{}, 3.5};
            if (i % 50 == 0) record["fog"] = PackedByteArray(4096, static_cast<uint8_t>(i));
            String key = fmt::format("e{}", i);
            size += VariantCodec::encoded_size(key) + VariantCodec::encoded_size(record);
            root[key] = std::move(record);
            ++i;
        }
        return root;
    }();
    return root;
}

void BM_Codec_encode(benchmark::State& state) {
    Variant value = mixed_dictionary();
    size_t size = VariantCodec::encoded_size(value);
    for (auto _ : state) {
        PackedByteArray bytes = VariantCodec::encode(value);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_Codec_decode(benchmark::State& state) {
    PackedByteArray bytes = VariantCodec::encode(mixed_dictionary());
    for (auto _ : state) {
        Variant out;
        if (VariantCodec::decode(bytes, out) != OK) state.SkipWithError(VariantCodec::last_error);
        benchmark::DoNotOptimize(&out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

}  // namespace

BENCHMARK(BM_Codec_encode)->Name("BM_Codec/encode/mixed_dictionary_1MiB")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Codec_decode)->Name("BM_Codec/decode/mixed_dictionary_1MiB")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
