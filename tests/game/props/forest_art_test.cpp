// The generated pictures of the trees, the logs, the bush and the cabin against the boxes the game
// places and fades them by.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/scene/sprite2d.h"
#include "game/props/canopy_fade.h"
#include "game/props/choppable_tree.h"
#include "game/props/quest_landmark.h"
#include "game/props/twine_bush.h"
#include "tests/game/props/tree_fixture.h"

namespace {

// The box around a tree's foot that the forest's generation keeps other props out of.
const Rect2 CANOPY_COVER(-110, -215, 220, 215);

// A failed load is recorded as a test failure naming the path, yet the image is still handed back,
// so the caller runs on with whatever it holds.
std::shared_ptr<Image> picture(const std::string& logical) {
    auto image = std::make_shared<Image>();
    EXPECT_EQ(image->load_png(std::string(QUORVEL_RESOURCE_ROOT) + "/" + logical), OK) << logical;
    return image;
}

// A sprite's picture seen in the world around the sprite's origin.
struct Drawn {
    std::shared_ptr<Image> picture;
    // In picture pixels and applied before the scale, so a world point is (pixel + offset) *
    // scale.
    Vector2 offset;
    // One factor serves both axes. drawn() takes it from the sprite's x scale, so the measurements
    // hold only for sprites scaled evenly.
    float scale;

    // The half moves the point to the pixel's centre: with offset (-18, -34) and scale 1, pixel
    // (18, 34) lies at (0.5, 0.5).
    Vector2 world(int x, int y) const { return (Vector2(x + 0.5f, y + 0.5f) + offset) * scale; }
    Rect2 rect() const {
        return Rect2(offset * scale, Vector2(picture->get_width(), picture->get_height()) * scale);
    }
    // The share of the box's world area that the picture covers with opaque paint.
    double filled(Rect2 box) const {
        // Only picture pixels whose centres fall in the box are counted. A part of the box outside
        // the picture does not lower the share, which is why the crown test also checks that the
        // cover lies inside the picture.
        int inside = 0, opaque = 0;
        for (int y = 0; y < picture->get_height(); ++y)
            for (int x = 0; x < picture->get_width(); ++x) {
                if (!box.has_point(world(x, y))) continue;
                ++inside;
                opaque += picture->get_pixel(x, y).a > 0.5f ? 1 : 0;
            }
        // A box that catches no pixel counts as unfilled, so it fails the lower bounds instead of
        // dividing by zero.
        return inside ? static_cast<double>(opaque) / inside : 0.0;
    }
    // The smallest box holding every opaque pixel, in the picture's own pixels.
    Rect2 painted() const {
        // The bounds start inside out, so the first opaque pixel sets all four. A fully
        // transparent picture leaves them so and yields a negative size.
        int x0 = picture->get_width(), y0 = picture->get_height(), x1 = -1, y1 = -1;
        for (int y = 0; y < picture->get_height(); ++y)
            for (int x = 0; x < picture->get_width(); ++x)
                if (picture->get_pixel(x, y).a > 0.5f) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        // x1 and y1 are the last painted pixels, hence the added one: paint from column 3 to
        // column 7 is 5 wide and ends at 8.
        return Rect2(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }
    // Averages the opaque pixels in the box, each weighing the same whatever its alpha. Without
    // any such pixel the result is the zero colour with alpha 0.
    Color mean(Rect2 box) const {
        Color sum(0, 0, 0, 0);
        int n = 0;
        for (int y = 0; y < picture->get_height(); ++y)
            for (int x = 0; x < picture->get_width(); ++x) {
                const Color c = picture->get_pixel(x, y);
                if (!box.has_point(world(x, y)) || c.a < 0.5f) continue;
                sum = Color(sum.r + c.r, sum.g + c.g, sum.b + c.b, 0);
                ++n;
            }
        return n ? Color(sum.r / n, sum.g / n, sum.b / n, 1) : sum;
    }
};

Drawn drawn(const Sprite2D* sprite, const std::string& logical) {
    return {picture(logical), sprite->get_offset(), sprite->get_scale().x};
}

Rect2 overlap(Rect2 a, Rect2 b) {
    const Vector2 from(std::max(a.position.x, b.position.x), std::max(a.position.y, b.position.y));
    const Vector2 to(std::min(a.end().x, b.end().x), std::min(a.end().y, b.end().y));
    // Boxes that do not meet get a zero size. Spans 0 to 10 and 20 to 30 give from 20 and to 10,
    // and the clamp turns -10 into 0; two negative sides would otherwise multiply to a positive
    // area.
    return Rect2(from, Vector2(std::max(0.0f, to.x - from.x), std::max(0.0f, to.y - from.y)));
}

using ForestArtTest = TreeFixture;

}  // namespace

TEST_F(ForestArtTest, EachCrownFillsItsCoverTheAimBoxAndAboutTheForestsCanopyAndTheKindsReadApart) {
    struct Row {
        const char* scene;
        const char* picture;
    };
    const Row rows[] = {{ChoppableTree::PINE, "assets/generated/trees/pine.png"},
                        {ChoppableTree::OAK, "assets/generated/trees/oak.png"},
                        {ChoppableTree::GREEN_OAK, "assets/generated/trees/green_oak.png"}};
    std::vector<Color> crowns;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.scene);
        ChoppableTree* t = plant(r.scene, Vector2());
        const Rect2 cover = t->get_canopy()->cover_rect;
        const Drawn art = drawn(t->get_canopy(), r.picture);
        const Rect2 whole = art.rect();
        EXPECT_EQ(overlap(whole, cover), cover) << "the cover lies inside the picture";
        // A conifer's cone fills about half of its box.
        EXPECT_GT(art.filled(cover), 0.45);
        EXPECT_GT(art.filled(ChoppableTree::AIM_BOX), 0.55);
        const Rect2 shared = overlap(cover, CANOPY_COVER);
        // Shared area over joined area, so a cover both too small and too large fails. One filling
        // exactly the left half of CANOPY_COVER shares 23650 of 47300, which is 0.5 and too
        // little.
        EXPECT_GT(shared.get_area() / (cover.get_area() + CANOPY_COVER.get_area() - shared.get_area()), 0.55);
        // The foot stands on the picture's lowest paint.
        EXPECT_NEAR((art.painted().end().y + art.offset.y) * art.scale, 0.0f, 4.0f);
        crowns.push_back(art.mean(cover));
        // The crown's colour is already stored by value, so the tree can go before the next kind
        // is planted on the same spot.
        t->free();
    }
    // Starting j after i compares each pair once and no crown with itself.
    for (size_t i = 0; i < crowns.size(); ++i)
        for (size_t j = i + 1; j < crowns.size(); ++j) {
            // The three channel differences are summed: crowns 0.04 apart in every channel reach
            // 0.12 and count as alike.
            const float d = std::abs(crowns[i].r - crowns[j].r) + std::abs(crowns[i].g - crowns[j].g) +
                            std::abs(crowns[i].b - crowns[j].b);
            EXPECT_GT(d, 0.15f) << "crowns " << i << " and " << j << " look alike";
        }
}

TEST_F(ForestArtTest, TheLogsTheBushAndTheCabinSpanWhatTheirSpritesScaleThemBy) {
    // The pile is not put into a tree here, so the test has to delete it itself once its sprite
    // has been measured.
    auto* logs = dynamic_cast<ResourcePile*>(SceneRegistry::instantiate(ChoppableTree::LOGS));
    const Drawn stack =
        drawn(dynamic_cast<Sprite2D*>(logs->get_node_or_null("Art")), "assets/generated/trees/logs.png");
    EXPECT_NEAR(stack.painted().size.x * stack.scale, 48.0f, 4.0f);
    delete logs;

    // No sprite is made for the bush. With scale 1 a picture pixel is one world unit, so painted()
    // can be compared with SPAN and FOOT directly.
    const Drawn bush = {picture(TwineBush::ART), -TwineBush::FOOT, 1.0f};
    EXPECT_NEAR(bush.painted().size.x, TwineBush::SPAN, 1.5f);
    EXPECT_NEAR(bush.painted().end().y, TwineBush::FOOT.y, 2.0f);

    QuestLandmark* cabin = QuestLandmark::place(entities, QuestLandmark::CABIN, Vector2());
    // The roof is the cabin's third child, an order that the cabin's own test in
    // forest_props_test.cpp holds fixed.
    auto* roof = dynamic_cast<CanopyFade*>(cabin->get_child(2));
    const Drawn house = drawn(roof, QuestLandmark::CABIN_ART);
    // Everything above the walls' top is roof (and chimney), and all of it lies under the roof's cover.
    const Rect2 painted = house.painted();
    // painted() answers in picture pixels, so the box takes the same offset and scale as
    // Drawn::world before it is compared with the world-sized roof cover.
    const Rect2 world((painted.position + house.offset) * house.scale, painted.size * house.scale);
    EXPECT_GE(world.position.x, QuestLandmark::CABIN_ROOF.position.x - 1.0f);
    EXPECT_GE(world.position.y, QuestLandmark::CABIN_ROOF.position.y - 1.0f);
    EXPECT_LE(world.end().x, QuestLandmark::CABIN_ROOF.end().x + 1.0f);
    EXPECT_NEAR(world.end().y, 0.0f, 3.0f) << "the front wall stands on the foot line";
    EXPECT_GT(house.filled(Rect2(-160, -200, 200, 100)), 0.7) << "the roof covers the walls' top";
}
