/*
 * Times VariantCodec's encode and decode on one dictionary of about 1 MiB, first alone and then
 * against nlohmann-json's CBOR. All four benchmarks draw on the same dictionary, built at first
 * use and constant afterwards. The first pair reports throughput in encoded bytes. For the second
 * pair, as_json turns the dictionary into an equal-shaped JSON document before timing starts, and
 * each iteration then clocks both codecs back to back. Those timings are summed over the run and
 * reported as a ratio beside the two encoded sizes.
 */
#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "engine/core/pcg32.h"
#include "engine/core/variant_codec.h"

namespace {

// A dictionary of about 1 MiB of mixed kinds, shaped like a checkpoint: records with positions, names,
// counters and texts, a few byte rasters and long lists.
const Dictionary& mixed_dictionary() {
    // Built once per process, so repeated calls of a benchmark neither pay for the build again nor
    // measure different data. The fixed seed below keeps the random fields the same from one run
    // to the next.
    static const Dictionary root = [] {
        Pcg32 rng(7);
        Dictionary root;
        size_t size = 0;
        int i = 0;
        // The sum counts encoded keys and records, not the root's own overhead, and the loop stops
        // at the first entry that reaches 1,048,576 bytes. The overshoot is therefore less than
        // one entry.
        while (size < (size_t(1) << 20)) {
            Dictionary record;
            record["kind"] = (i % 3 == 0) ? "pine" : "boulder";
            // Only 64 distinct names occur: record 64 is "entity_0" again, so names repeat across
            // the records.
            record["id"] = StringName(fmt::format("entity_{}", i % 64));
            record["position"] = Vector2(static_cast<float>(rng.randf_range(-4096, 4096)),
                                         static_cast<float>(rng.randf_range(-2688, 2688)));
            record["hits"] = static_cast<int64_t>(rng.randi_range(0, 5));
            record["life"] = rng.randf();
            record["out"] = (i & 1) == 0;
            record["tint"] = Color(0.9f, 0.95f, 1.0f);
            record["slots"] = Array{Dictionary{{"id", StringName("wood")}, {"count", 12}}, Dictionary{}, 3.5};
            // Records 0, 50, 100 and so on carry a 4096-byte raster filled with the low byte of i;
            // record 300 is filled with 44.
            if (i % 50 == 0) record["fog"] = PackedByteArray(4096, static_cast<uint8_t>(i));
            String key = fmt::format("e{}", i);
            // The record must be measured before the next line moves it into the root, which
            // leaves it unfit to read.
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
    // Throughput counts encoded bytes, so a change in the format's size shifts this figure even
    // when the time per iteration stays the same.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_Codec_decode(benchmark::State& state) {
    PackedByteArray bytes = VariantCodec::encode(mixed_dictionary());
    for (auto _ : state) {
        // Declared inside the loop, so every decode starts from an empty value, and destroying the
        // result is part of the measured time.
        Variant out;
        if (VariantCodec::decode(bytes, out) != OK) state.SkipWithError(VariantCodec::last_error);
        benchmark::DoNotOptimize(&out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// ---- side by side with nlohmann-json's CBOR ----

// The same value as a JSON document of the same shape: vectors, rectangles, transforms and colours as
// lists of their reals, names as texts, byte arrays as CBOR byte strings.
nlohmann::json as_json(const Variant& v) {
    using nlohmann::json;
    // The JSON library holds reals as doubles by default; widening a float to a double is exact,
    // so no precision is lost here.
    auto reals = [](std::initializer_list<float> parts) {
        json list = json::array();
        for (float f : parts) list.push_back(f);
        return list;
    };
    switch (v.get_type()) {
        case Variant::NIL:
            return nullptr;
        case Variant::BOOL:
            return *v.get_if<bool>();
        case Variant::INT:
            return *v.get_if<int64_t>();
        case Variant::FLOAT:
            return *v.get_if<double>();
        case Variant::STRING:
            return *v.get_if<String>();
        case Variant::STRING_NAME:
            return v.get_if<StringName>()->str();
        case Variant::VECTOR2: {
            const Vector2& p = *v.get_if<Vector2>();
            return reals({p.x, p.y});
        }
        case Variant::RECT2: {
            const Rect2& r = *v.get_if<Rect2>();
            return reals({r.position.x, r.position.y, r.size.x, r.size.y});
        }
        case Variant::TRANSFORM2D: {
            const Transform2D& t = *v.get_if<Transform2D>();
            return reals({t.x.x, t.x.y, t.y.x, t.y.y, t.origin.x, t.origin.y});
        }
        case Variant::COLOR: {
            const Color& c = *v.get_if<Color>();
            return reals({c.r, c.g, c.b, c.a});
        }
        case Variant::ARRAY: {
            json list = json::array();
            // Recurses once per nesting level, so a value must not contain itself.
            for (const Variant& item : *v.get_if<Array>()) list.push_back(as_json(item));
            return list;
        }
        case Variant::DICTIONARY: {
            const Dictionary& d = *v.get_if<Dictionary>();
            json object = json::object();
            // Keys become texts, and two keys with the same text would leave just the later value.
            // The JSON object also sorts its keys by default, so "e10" comes before "e2" whatever
            // the dictionary's order.
            for (int64_t i = 0; i < d.size(); ++i) object[d.key_at(i).to_string()] = as_json(d.value_at(i));
            return object;
        }
        case Variant::PACKED_BYTE_ARRAY:
            return json::binary(*v.get_if<PackedByteArray>());
        case Variant::TYPE_MAX:
            break;
    }
    // Reached for TYPE_MAX or a type value that no case names; both become JSON null.
    return nullptr;
}

using PeerClock = std::chrono::steady_clock;

double seconds(PeerClock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Ours and the peer, one after the other in each iteration on the same dictionary, so that the
// machine's load weighs on both alike: peer time / our time, above 1 when we are faster.
void BM_PeerCbor_encode(benchmark::State& state) {
    const Variant value = mixed_dictionary();
    // Converted ahead of the loop, so the peer is timed on writing CBOR alone.
    const nlohmann::json document = as_json(value);
    double ours_s = 0.0, peer_s = 0.0;
    size_t ours_bytes = 0, peer_bytes = 0;
    for (auto _ : state) {
        auto t0 = PeerClock::now();
        PackedByteArray ours = VariantCodec::encode(value);
        // One reading ends our span and starts the peer's. Both results are destroyed after the
        // last reading, so freeing them counts for neither side.
        auto t1 = PeerClock::now();
        std::vector<uint8_t> peer = nlohmann::json::to_cbor(document);
        auto t2 = PeerClock::now();
        benchmark::DoNotOptimize(ours.data());
        benchmark::DoNotOptimize(peer.data());
        ours_bytes = ours.size();
        peer_bytes = peer.size();
        ours_s += seconds(t1 - t0);
        peer_s += seconds(t2 - t1);
    }
    // A ratio of sums, not a mean of ratios: 3 ms for the peer against 2 ms for ours gives 1.5.
    // The guard avoids dividing by zero when no time was recorded.
    state.counters["ratio_encode"] = ours_s > 0.0 ? peer_s / ours_s : 0.0;
    state.counters["ours_bytes"] = static_cast<double>(ours_bytes);
    state.counters["cbor_bytes"] = static_cast<double>(peer_bytes);
}

void BM_PeerCbor_decode(benchmark::State& state) {
    const Variant value = mixed_dictionary();
    const PackedByteArray ours_bytes = VariantCodec::encode(value);
    const std::vector<uint8_t> peer_bytes = nlohmann::json::to_cbor(as_json(value));
    // Both must read back what was written, or a fast decode proves nothing.
    Variant check;
    if (VariantCodec::decode(ours_bytes, check) != OK || check != value ||
        nlohmann::json::from_cbor(peer_bytes) != as_json(value)) {
        state.SkipWithError("a codec did not read back its own bytes");
        return;
    }
    double ours_s = 0.0, peer_s = 0.0;
    for (auto _ : state) {
        auto t0 = PeerClock::now();
        // Created after the first clock reading but destroyed after the last, so unlike in
        // BM_Codec_decode the teardown stays out of the compared times.
        Variant ours;
        const Error e = VariantCodec::decode(ours_bytes, ours);
        auto t1 = PeerClock::now();
        nlohmann::json peer = nlohmann::json::from_cbor(peer_bytes);
        auto t2 = PeerClock::now();
        // Checked after the last reading, so that error handling is not charged to either codec.
        if (e != OK) state.SkipWithError(VariantCodec::last_error);
        benchmark::DoNotOptimize(&ours);
        benchmark::DoNotOptimize(&peer);
        ours_s += seconds(t1 - t0);
        peer_s += seconds(t2 - t1);
    }
    state.counters["ratio_decode"] = ours_s > 0.0 ? peer_s / ours_s : 0.0;
    state.counters["ours_bytes"] = static_cast<double>(ours_bytes.size());
    state.counters["cbor_bytes"] = static_cast<double>(peer_bytes.size());
}

}  // namespace

BENCHMARK(BM_Codec_encode)->Name("BM_Codec/encode/mixed_dictionary_1MiB")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Codec_decode)->Name("BM_Codec/decode/mixed_dictionary_1MiB")->Unit(benchmark::kMicrosecond);

// The time shown per iteration for these two covers both codecs together; the counters tell them
// apart.
BENCHMARK(BM_PeerCbor_encode)
    ->Name("BM_Peer/cbor/encode/mixed_dictionary_1MiB")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PeerCbor_decode)
    ->Name("BM_Peer/cbor/decode/mixed_dictionary_1MiB")
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
