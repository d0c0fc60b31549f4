// The spider sheets as the game cuts and places them: every frame a 256-px cell, the feet on the ground
// point, the eyes under the eye glow, and each action moving the way the creature's presentation expects.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "tools/asset_gen/asset_table.h"

namespace {

constexpr int CELL = AssetTable::SPIDER_CELL;
constexpr int FEET_X = 135;
constexpr int FEET_Y = 172;
constexpr int EYES_X = 165;
constexpr int EYES_Y = 135;
constexpr int BODY = 150;

// The painted part of one frame: the box of its mostly opaque pixels, and their mean colour.
struct Frame {
    int left = CELL, right = -1, top = CELL, bottom = -1;
    double r = 0, g = 0, b = 0;
    double mean_x = 0;  // where the painted mass sits along the cell
    int painted = 0;
    Color eye;
    std::vector<uint8_t> alpha;

    int centre() const { return (left + right) / 2; }
    double light() const { return std::max({r, g, b}); }
};

Frame measure(const Image& sheet, int index) {
    Frame f;
    const int x0 = index % AssetTable::SPIDER_COLUMNS * CELL, y0 = index / AssetTable::SPIDER_COLUMNS * CELL;
    f.alpha.resize(CELL * CELL);
    for (int y = 0; y < CELL; ++y)
        for (int x = 0; x < CELL; ++x) {
            Color c = sheet.get_pixel(x0 + x, y0 + y);
            f.alpha[y * CELL + x] = static_cast<uint8_t>(c.a * 255);
            if (c.a < 0.5f) continue;
            f.left = std::min(f.left, x);
            f.right = std::max(f.right, x);
            f.top = std::min(f.top, y);
            f.bottom = std::max(f.bottom, y);
            f.r += c.r, f.g += c.g, f.b += c.b;
            f.mean_x += x;
            ++f.painted;
        }
    if (f.painted) f.r /= f.painted, f.g /= f.painted, f.b /= f.painted, f.mean_x /= f.painted;
    f.eye = sheet.get_pixel(x0 + EYES_X, y0 + EYES_Y);
    return f;
}

// The lowest painted row among the columns from `x` to the cell's right edge.
int bottom_from(const Frame& f, int x) {
    for (int y = CELL - 1; y >= 0; --y)
        for (int c = x; c < CELL; ++c)
            if (f.alpha[y * CELL + c] > 128) return y;
    return -1;
}

int changed_pixels(const Frame& a, const Frame& b) {
    int n = 0;
    for (size_t i = 0; i < a.alpha.size(); ++i) n += std::abs(a.alpha[i] - b.alpha[i]) > 64;
    return n;
}

// Every colour's frames by action, read back from the written sheets.
class SpiderSheets : public testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const AssetEntry& entry : AssetTable::all()) {
            if (entry.family != AssetFamily::SPIDER_SHEET) continue;
            Image sheet;
            ASSERT_EQ(sheet.load_png(std::string(QUORVEL_RESOURCE_ROOT) + "/" + entry.file), OK)
                << entry.file;
            ASSERT_EQ(entry.animations.size(), 1u);
            std::vector<Frame>& frames = _frames[entry.key][entry.animations[0].name];
            for (int i = 0; i < entry.animations[0].frames; ++i) frames.push_back(measure(sheet, i));
        }
    }
    static void TearDownTestSuite() { _frames.clear(); }

    static std::map<std::string, std::map<std::string, std::vector<Frame>>> _frames;
};

std::map<std::string, std::map<std::string, std::vector<Frame>>> SpiderSheets::_frames;

}  // namespace

TEST_F(SpiderSheets, StandingFramesKeepFeetWidthAndEyesOnTheGamesPoints) {
    ASSERT_EQ(_frames.size(), 5u);
    for (const auto& [colour, actions] : _frames)
        for (const char* action : {"Idle", "Walk"}) {
            ASSERT_TRUE(actions.count(action)) << colour << " " << action;
            const std::vector<Frame>& frames = actions.at(action);
            for (size_t i = 0; i < frames.size(); ++i) {
                SCOPED_TRACE(testing::Message() << colour << " " << action << " frame " << i);
                const Frame& f = frames[i];
                // The legs stand on the ground line, the near ones a little in front of it.
                EXPECT_GE(f.bottom, FEET_Y);
                EXPECT_LE(f.bottom, FEET_Y + 18);
                EXPECT_NEAR(f.centre(), FEET_X, 8);
                // The game scales by the body's width; a walking stride may reach a little further.
                EXPECT_NEAR(f.right - f.left, BODY, action == std::string("Idle") ? 12 : 28);
                // The eye glow lands on a lit eye, brighter than the body around it.
                EXPECT_GT(f.eye.a, 0.95f);
                EXPECT_GT((f.eye.r + f.eye.g + f.eye.b) / 3, f.light() * 1.3);
                // The picture moves from frame to frame.
                EXPECT_GT(changed_pixels(f, frames[(i + 1) % frames.size()]), 40);
            }
        }
}

TEST_F(SpiderSheets, AttackWindsUpLungesAndRecovers) {
    for (const auto& [colour, actions] : _frames) {
        SCOPED_TRACE(colour);
        const std::vector<Frame>& a = actions.at("Attack");
        const Frame& rest = actions.at("Idle").front();
        ASSERT_EQ(a.size(), 7u);
        // Wind-up: the front legs rise off the ground frame by frame.
        const int front = EYES_X + 20;
        EXPECT_LT(bottom_from(a[0], front), bottom_from(rest, front));
        EXPECT_LT(bottom_from(a[1], front), bottom_from(a[0], front));
        EXPECT_LT(bottom_from(a[2], front), bottom_from(a[1], front));
        // The lunge reaches furthest forward of all.
        for (size_t i = 0; i < a.size(); ++i) {
            if (i != 3) {
                EXPECT_GT(a[3].right, a[i].right + 6) << "frame " << i;
            }
        }
        EXPECT_GT(a[3].right, rest.right + 15);
        // Recovery settles back to standing.
        EXPECT_GT(a[4].right, a[5].right);
        EXPECT_GE(a[5].right, a[6].right);
        EXPECT_NEAR(a[6].right, rest.right, 3);
        EXPECT_NEAR(a[6].top, rest.top, 3);
    }
}

TEST_F(SpiderSheets, GetHitRecoilsAndDieEndsCollapsed) {
    for (const auto& [colour, actions] : _frames) {
        SCOPED_TRACE(colour);
        const Frame& rest = actions.at("Idle").front();
        const std::vector<Frame>& hit = actions.at("GetHit");
        EXPECT_LT(hit[1].mean_x, rest.mean_x - 4) << "the blow does not throw the body back";
        EXPECT_NEAR(hit.back().mean_x, rest.mean_x, 1);
        const std::vector<Frame>& die = actions.at("Die");
        ASSERT_EQ(die.size(), 9u);
        const Frame& last = die.back();
        EXPECT_GT(last.top, rest.top + 30) << "still standing";
        EXPECT_LT(last.bottom - last.top, (rest.bottom - rest.top) * 0.7);
        EXPECT_LE(last.bottom, FEET_Y + 18);
        // The eyes have gone out (or left the glow's point) when it lies still.
        EXPECT_LT((last.eye.r + last.eye.g + last.eye.b) / 3 * last.eye.a,
                  (rest.eye.r + rest.eye.g + rest.eye.b) / 3 * 0.5);
    }
}

TEST_F(SpiderSheets, EachColourReadsAsItself) {
    std::map<std::string, Frame> idle;
    for (const auto& [colour, actions] : _frames) idle[colour] = actions.at("Idle").front();
    ASSERT_EQ(idle.size(), 5u);
    for (const auto& [a, fa] : idle)
        for (const auto& [b, fb] : idle)
            if (a < b) {
                EXPECT_GT(std::abs(fa.r - fb.r) + std::abs(fa.g - fb.g) + std::abs(fa.b - fb.b), 0.12)
                    << a << " and " << b << " look alike";
            }
    const Frame &purple = idle["purple"], &green = idle["green"], &red = idle["red"];
    EXPECT_GT(purple.b, purple.g);
    EXPECT_GT(green.g, green.r);
    EXPECT_GT(green.g, green.b);
    EXPECT_GT(red.r, red.g + 0.15);
    for (const auto& [colour, f] : idle) {
        if (colour != "black") {
            EXPECT_GT(f.light(), idle["black"].light() + 0.08) << colour;
        }
    }
    // Grey and black are the plain ones; the other three carry their colour.
    auto chroma = [](const Frame& f) { return f.light() - std::min({f.r, f.g, f.b}); };
    for (const char* colour : {"purple", "green", "red"}) {
        EXPECT_GT(chroma(idle[colour]), chroma(idle["grey"]) + 0.08) << colour;
        EXPECT_GT(chroma(idle[colour]), chroma(idle["black"]) + 0.08) << colour;
    }
}
