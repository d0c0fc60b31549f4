// The Entity's frames as the game places them: one size for all, the feet on the foot point, the body as
// wide as the span the game scales to 165 px, its eyes burning where it looks, and each state moving.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "tools/asset_gen/asset_table.h"

namespace {

constexpr int SIZE = AssetTable::BLOODROT_FRAME_SIZE;
constexpr int FOOT_X = 56;
constexpr int FOOT_Y = 96;
constexpr int SPAN = 60;

struct Frame {
    int left = SIZE, right = -1, top = SIZE, bottom = -1;
    int embers = 0;  // bright warm pixels: the eyes
    std::vector<uint8_t> alpha;
};

Frame measure(const Image& image) {
    Frame f;
    f.alpha.resize(SIZE * SIZE);
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const Color c = image.get_pixel(x, y);
            f.alpha[y * SIZE + x] = static_cast<uint8_t>(c.a * 255);
            // The ground shadow is half clear; the body is solid.
            if (c.a < 0.9f) continue;
            f.left = std::min(f.left, x);
            f.right = std::max(f.right, x);
            f.top = std::min(f.top, y);
            f.bottom = std::max(f.bottom, y);
            if (c.r > 0.9f && c.g > 0.3f) ++f.embers;
        }
    return f;
}

int changed_pixels(const Frame& a, const Frame& b) {
    int n = 0;
    for (size_t i = 0; i < a.alpha.size(); ++i) n += std::abs(a.alpha[i] - b.alpha[i]) > 64;
    return n;
}

// key "State/view" to its frames in order.
std::map<std::string, std::vector<Frame>> read_frames() {
    std::map<std::string, std::vector<Frame>> frames;
    for (const AssetEntry& entry : AssetTable::all()) {
        if (entry.family != AssetFamily::BLOODROT_FRAME) continue;
        Image image;
        EXPECT_EQ(image.load_png(std::string(QUORVEL_RESOURCE_ROOT) + "/" + entry.file), OK) << entry.file;
        EXPECT_EQ(image.get_width(), SIZE) << entry.file;
        EXPECT_EQ(image.get_height(), SIZE) << entry.file;
        EXPECT_EQ(entry.tier, static_cast<int>(frames[entry.key].size())) << entry.file;
        frames[entry.key].push_back(measure(image));
    }
    return frames;
}

}  // namespace

TEST(BloodrotFrames, EveryStateAndViewStandsOnTheFootPointAtTheGamesWidth) {
    const auto frames = read_frames();
    ASSERT_EQ(frames.size(), 3u * 8u);
    const std::map<std::string, size_t> counts{{"Idle", 9}, {"Walk", 8}, {"Roar", 9}};
    for (const auto& [key, list] : frames) {
        SCOPED_TRACE(key);
        const std::string state = key.substr(0, key.find('/'));
        EXPECT_EQ(list.size(), counts.at(state));
        for (const Frame& f : list) {
            EXPECT_GE(f.bottom, FOOT_Y - 1);
            EXPECT_LE(f.bottom, FOOT_Y + 3);
            // Over the feet and as wide as the span, give or take the claws and the hunched lean.
            EXPECT_NEAR((f.left + f.right) / 2.0, FOOT_X, 12.0);
            EXPECT_LE(f.right - f.left + 1, SPAN + 8);
            if (state != "Roar") {
                EXPECT_GE(f.right - f.left + 1, SPAN / 3);
            }
            // A tall figure: well over half a frame high.
            EXPECT_LE(f.top, FOOT_Y - 60);
            EXPECT_GE(f.top, 0);
        }
    }
}

TEST(BloodrotFrames, EyesBurnWhereItLooksAndEveryStateMoves) {
    const auto frames = read_frames();
    for (const char* view : {"south", "south-east", "east", "west", "south-west"}) {
        SCOPED_TRACE(view);
        EXPECT_GT(frames.at(std::string("Idle/") + view)[0].embers, 0);
    }
    // Seen from behind, no eyes.
    EXPECT_EQ(frames.at("Idle/north")[0].embers, 0);
    for (const auto& [key, list] : frames) {
        SCOPED_TRACE(key);
        // Each frame differs from the next, but for a breath the idle may hold a frame nearly still.
        int moving = 0;
        for (size_t i = 0; i + 1 < list.size(); ++i) moving += changed_pixels(list[i], list[i + 1]) > 6;
        EXPECT_GE(moving, static_cast<int>(list.size()) / 3);
    }
    // Its roar throws the claws up over its head.
    for (const char* view : {"south", "east", "north"}) {
        SCOPED_TRACE(view);
        const int idle_top = frames.at(std::string("Idle/") + view)[0].top;
        const int roar_top = frames.at(std::string("Roar/") + view)[4].top;
        EXPECT_LT(roar_top, idle_top);
    }
    // The eight views are drawn apart.
    EXPECT_GT(changed_pixels(frames.at("Walk/east")[0], frames.at("Walk/west")[0]), 40);
    EXPECT_GT(changed_pixels(frames.at("Idle/south")[0], frames.at("Idle/north")[0]), 10);
}
