/*
 * Loads the built asset tree through the game's own loader and compares it with the asset table.
 * Four of the tests walk AssetTable::all(), so a new row is checked as soon as it is added; the
 * last one looks into the pixels of a single frame set. The fixture holds the resource root on the
 * generated tree while a test runs, so the tree must be built first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/audio/audio_stream.h"
#include "engine/io/resource_loader.h"
#include "engine/render/atlas_texture.h"
#include "engine/render/font.h"
#include "engine/render/image_texture.h"
#include "engine/render/texture2d.h"
#include "engine/scene/sprite_frames.h"
#include "tests/support/resource_root.h"
#include "tools/asset_gen/asset_table.h"

namespace {

// Points the game's resource loader at the build's generated tree for one test.
class GeneratedResources : public testing::Test {
protected:
    // Built here and reset in TearDown, so the root is switched just for the body of a test.
    void SetUp() override { _root_switch = std::make_unique<ScopedResourceRoot>(QUORVEL_RESOURCE_ROOT); }
    void TearDown() override { _root_switch.reset(); }

private:
    std::unique_ptr<ScopedResourceRoot> _root_switch;
};

}  // namespace

TEST_F(GeneratedResources, TheGameFindsEveryFileByItsLogicalPath) {
    for (const AssetEntry& entry : AssetTable::all()) {
        SCOPED_TRACE(entry.logical);
        // The logical path may lack the extension: "assets/lighting/soft_light" must resolve to
        // soft_light.png, and a frame set's ".../frames" to frames.json.
        EXPECT_EQ(ResourceLoader::resolve(entry.logical),
                  std::string(QUORVEL_RESOURCE_ROOT) + "/" + entry.file);
    }
}

TEST_F(GeneratedResources, TheGameReadsEveryPictureAtItsSizeAndEveryTypeface) {
    for (const AssetEntry& entry : AssetTable::all()) {
        SCOPED_TRACE(entry.logical);
        // Frame sets, sounds and the catalogue match neither branch; the first two have tests of
        // their own below.
        if (entry.format == AssetFormat::PNG || entry.format == AssetFormat::SVG) {
            auto texture = ResourceLoader::load<Texture2D>(entry.logical);
            // ASSERT leaves the test at once, which keeps the lines below from using a null
            // pointer.
            ASSERT_NE(texture, nullptr);
            // A non-null pointer is not enough, since a loaded resource can still be a
            // placeholder.
            EXPECT_FALSE(texture->is_placeholder());
            EXPECT_EQ(texture->get_width(), entry.width);
            EXPECT_EQ(texture->get_height(), entry.height);
        } else if (entry.format == AssetFormat::TTF) {
            auto font = ResourceLoader::load<Font>(entry.logical);
            ASSERT_NE(font, nullptr);
            EXPECT_FALSE(font->is_placeholder());
        }
    }
}

TEST_F(GeneratedResources, TheGameOpensEverySoundAndStreamsOnlyTheMusic) {
    for (const AssetEntry& entry : AssetTable::all()) {
        // A channel count of zero marks a row that is not a sound.
        if (entry.channels == 0) continue;
        SCOPED_TRACE(entry.logical);
        auto stream = ResourceLoader::load<AudioStream>(entry.logical);
        ASSERT_NE(stream, nullptr);
        EXPECT_FALSE(stream->is_placeholder()) << AudioStream::last_error;
        EXPECT_EQ(stream->get_channels(), entry.channels);
        EXPECT_EQ(stream->get_sample_rate(), entry.sample_rate);
        // Length is held to the row's window, not to one value: a cue may last 0.1 to 1.5 seconds,
        // music 30 to 90.
        EXPECT_GE(stream->get_length(), entry.min_seconds);
        EXPECT_LE(stream->get_length(), entry.max_seconds);
        // The rain loops too, but its family is AMBIENT_LOOP, so it must not be streamed.
        EXPECT_EQ(stream->is_streamed(), entry.family == AssetFamily::MUSIC);
    }
    ResourceLoader::clear_cache();
}

namespace {

// Suffixes of the animation names, "walk_south-east" in a full set and "walk_se" in the classic
// one. The lengths must match the rows' column counts, which bound the index.
const char* FULL_VIEWS[8] = {"east", "south-east", "south", "south-west",
                             "west", "north-west", "north", "north-east"};
const char* CLASSIC_VIEWS[5] = {"e", "se", "s", "ne", "n"};

}  // namespace

TEST_F(GeneratedResources, EveryFrameSetHasEachAnimationInEveryViewWithItsMetadata) {
    int sets = 0;
    for (const AssetEntry& entry : AssetTable::all()) {
        if (entry.format != AssetFormat::FRAMES) continue;
        SCOPED_TRACE(entry.logical);
        ++sets;
        auto set = ResourceLoader::load<SpriteFrames>(entry.logical);
        ASSERT_FALSE(set->is_placeholder()) << SpriteFrames::last_error;
        // Five columns is how figure_set() marks the classic set.
        const bool classic = entry.columns == 5;
        EXPECT_EQ(set->has_animation("idle_east"), !classic);
        for (int v = 0; v < entry.columns; ++v) {
            std::string view = classic ? CLASSIC_VIEWS[v] : FULL_VIEWS[v];
            for (const FigureAnimation& anim : entry.animations) {
                StringName name(anim.name + "_" + view);
                // Stops here on a mismatch, because the loop below asks for each of these frames
                // by index.
                ASSERT_EQ(set->get_frame_count(name), anim.frames) << name.str();
                int contacts = 0;
                for (int f = 0; f < anim.frames; ++f) {
                    // The cast gives null for another kind of texture, so this also proves the
                    // frame is a cut from an atlas.
                    auto frame = std::dynamic_pointer_cast<AtlasTexture>(set->get_frame_texture(name, f));
                    ASSERT_NE(frame, nullptr);
                    EXPECT_EQ(frame->get_size(), Vector2(entry.width, entry.height));
                    EXPECT_EQ(frame->get_meta("pivot").to_vector2(), Vector2(entry.pivot_x, entry.pivot_y));
                    EXPECT_GT(frame->get_meta("body_height").to_float(), 0.0);
                    // A frame without the record counts as no contact; true adds one.
                    contacts += frame->get_meta("contact", false).to_bool();
                    if (classic) {
                        EXPECT_EQ(frame->get_meta("left_hand").get_type(), Variant::DICTIONARY);
                        EXPECT_EQ(frame->get_meta("right_hand").get_type(), Variant::DICTIONARY);
                    }
                }
                // An action that plays once ends on its last frame; the idle and the gaits loop.
                EXPECT_EQ(set->get_animation_loop(name), anim.loops) << name.str();
                if (anim.name == "walk" || anim.name == "idle") {
                    EXPECT_GE(anim.frames, 3);
                }
                if (anim.name == "walk" || anim.name == "run") {
                    // One cycle of a gait puts each of two feet down once.
                    EXPECT_EQ(contacts, 2) << name.str();
                }
            }
        }
    }
    // Keeps the loop from passing on an empty table; adding or dropping a frame set means changing
    // this number.
    EXPECT_EQ(sets, 10);  // six callings, the direwolf, the Alchemist, the stray dog and the classic set
}

// The arm rig draws over the classic figure's painted arm, so each hand record's joints must lie on it.
TEST_F(GeneratedResources, TheClassicHandRecordsSitOnThePaintedArms) {
    auto set = ResourceLoader::load<SpriteFrames>("assets/generated/ovrek/frames");
    ASSERT_FALSE(set->is_placeholder()) << SpriteFrames::last_error;
    for (const StringName& name : set->get_animation_names()) {
        for (int f = 0; f < set->get_frame_count(name); ++f) {
            SCOPED_TRACE(testing::Message() << name.str() << " frame " << f);
            auto frame = std::dynamic_pointer_cast<AtlasTexture>(set->get_frame_texture(name, f));
            ASSERT_NE(frame, nullptr);
            // Written out instead of read from the table, so moving the classic pivot there fails
            // here.
            EXPECT_EQ(frame->get_meta("pivot").to_vector2(), Vector2(168, 344));
            auto sheet = std::dynamic_pointer_cast<ImageTexture>(frame->get_atlas());
            ASSERT_NE(sheet, nullptr);
            // Joints are measured from the frame's corner, pixels from the sheet's. A joint at
            // (150, 200) in a cut starting at (300, 400) is sheet pixel (450, 600).
            Vector2 corner = frame->get_region().position;
            for (const char* hand : {"left_hand", "right_hand"}) {
                Dictionary r = frame->get_meta(hand).to_dictionary();
                Rect2 box = r.get("hand_rect").to_rect2();
                EXPECT_TRUE(Rect2(Vector2(), frame->get_size()).encloses(box)) << hand;
                for (const char* joint : {"grip", "elbow", "shoulder"}) {
                    Vector2 p = r.get(joint).to_vector2();
                    Vector2 at = corner + p;
                    // Coordinates are cut down to whole pixels, and more than half opaque counts
                    // as painted.
                    EXPECT_GT(sheet->get_image()->get_pixel(static_cast<int>(at.x), static_cast<int>(at.y)).a,
                              0.5f)
                        << hand << " " << joint << " lies off the painted figure";
                }
                // The grip must also fall inside the hand's own box, which ties the two records
                // together.
                EXPECT_TRUE(box.has_point(r.get("grip").to_vector2())) << hand;
            }
        }
    }
}
