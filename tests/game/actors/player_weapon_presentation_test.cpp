// The held tool as the weapon draws it over the generated classic figure: the arm rig, the socket with its
// draw-in, the blade's trail, the figure's arm shader, and nothing at all over a full-view set.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/math_funcs.h"
#include "engine/render/atlas_texture.h"
#include "engine/render/image_texture.h"
#include "engine/render/shader_material.h"
#include "engine/scene/animated_sprite2d.h"
#include "engine/scene/polygon2d.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/sprite2d.h"
#include "game/actors/player_animation.h"
#include "game/actors/player_hands.h"
#include "game/actors/player_weapon.h"
#include "game/actors/weapon_trail.h"
#include "game/items/items.h"
#include "tests/support/resource_root.h"

namespace {

// One physics step, handed both to the weapon's own `advance` and to the tree's, so the swing
// clock and the drawing clock move by the same amount.
constexpr double TICK = SceneTree::PHYSICS_STEP;
const Vector2 EAST(1, 0);

// Octants count from east in steps of 45 degrees, and y grows downward: 0 is east, 2 is (0, 1) or
// south, 4 is west, 6 is north.
Vector2 octant_direction(int octant) {
    return Vector2::from_angle(octant * Math::PI / 4.0);
}

// A bearer as the player builds it, showing the generated classic set: the figure "Visual" beside the
// weapon "Weapon".
struct ClassicRig {
    // Declared first because members are built in declaration order and destroyed in reverse: the
    // resource root is in force before the nodes below are made and is still in force while the
    // tree is torn down.
    ScopedResourceRoot root{QUORVEL_RESOURCE_ROOT};
    SceneTree tree;
    // These nodes are not deleted here; the constructor hangs the bearer under the tree's root,
    // with the figure and the weapon as its children.
    Node2D* bearer = new Node2D();
    PlayerAnimation* figure = new PlayerAnimation();
    PlayerWeapon* weapon = new PlayerWeapon();

    // Frames, names and both siblings are in place before the bearer enters the tree, so the
    // start-up of figure and weapon already sees the set under test. Null picks the generated
    // classic set.
    explicit ClassicRig(std::shared_ptr<SpriteFrames> frames = nullptr) {
        figure->set_name("Visual");
        figure->set_carries_lantern(false);
        figure->set_frames(frames ? std::move(frames) : PlayerHands::frames());
        // Away from the origin on purpose: a weapon that took the figure's transform can then be
        // told from one left at (0, 0), which the full-view test expects.
        figure->set_position(Vector2(300, 200));
        bearer->add_child(figure);
        weapon->set_name("Weapon");
        bearer->add_child(weapon);
        tree.get_root()->add_child(bearer);
    }
    // The player's stance for a swing toward `dir`: turned to it and standing still.
    void stance(Vector2 dir, bool combat = true) {
        // Tests of the resting arm pass false here. The combat pose matters to the weapon as well:
        // a swing presented outside it does not count as a drawn one.
        figure->set_combat_pose(combat);
        figure->face(dir);
    }
    // Answers for the animation, frame and hand swap shown at the moment of the call, and returns
    // a copy. After a new stance or a frame change it has to be asked again.
    PlayerHands::HandRecord record() const {
        return PlayerHands::pose(figure->get_shown_animation(), figure->get_shown_frame(),
                                 figure->is_hands_swapped());
    }
};

// A full-view set with the berserker's swing painted in every view.
std::shared_ptr<SpriteFrames> full_set() {
    // The set must hold the full-view names and nothing else, hence the removal of the default
    // animation before the loops add theirs.
    auto set = std::make_shared<SpriteFrames>();
    set->remove_animation("default");
    for (const StringName& view : PlayerAnimation::FULL_VIEWS)
        for (const char* anim : {"idle", "walk", "attack_swing"}) {
            StringName name(String(anim) + "_" + view.str());
            set->add_animation(name);
            // Four blank frames of 40 by 100 for each animation. The pictures are never compared;
            // what counts is that the views exist.
            for (int i = 0; i < 4; ++i)
                set->add_frame(name, ImageTexture::create_from_image(std::make_shared<Image>(40, 100)));
        }
    return set;
}

// Hand records and bone outlines are given in frame points, while the weapon's children are placed
// relative to PIVOT. The order of the corners is kept, so they can be compared one by one.
std::vector<Vector2> in_weapon_space(const std::array<Vector2, 4>& frame_points) {
    std::vector<Vector2> out;
    for (Vector2 p : frame_points) out.push_back(p - PlayerWeapon::PIVOT);
    return out;
}

void expect_points_near(const std::vector<Vector2>& got, const std::vector<Vector2>& want, float slack) {
    // Guards the indexing below. A fatal assertion returns from this helper alone; the calling
    // test carries on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, slack) << "corner " << i;
        EXPECT_NEAR(got[i].y, want[i].y, slack) << "corner " << i;
    }
}

// Starts at the second point, so an empty path or a single point has length 0.
double length_of(const std::vector<Vector2>& path) {
    double total = 0;
    for (size_t i = 1; i < path.size(); ++i) total += path[i].distance_to(path[i - 1]);
    return total;
}

}  // namespace

// Runs the two steps of the arm in their order: `reach_limit` first brings the target into the
// ring the two bones can reach, then `solve_elbow` finds the elbow for that limited hand.
TEST(WeaponPresentation, TheArmReachesEveryTargetKeepingItsBonesAndItsBend) {
    const Vector2 shoulder(100, 100);
    const double upper = 40, lower = 30;
    struct Row {
        const char* name;
        Vector2 target;
        Vector2 source_elbow;  // which side of the shoulder-to-grip line the painting bends to
        double reach;          // the hand's distance from the shoulder afterwards; 0: the target's own
    };
    // The painted grip lies level with the shoulder, so a source elbow at y = 90 gives a negative
    // cross product (60 × -10 = -600) and one at y = 110 a positive one. That sign is the bend to
    // be kept.
    const Vector2 grip(160, 100);
    // With bones of 40 and 30 the hand may lie from 10.25 to 69.5 from the shoulder. (140, 130) is
    // 50 away and stays, (300, 100) is 200 away and is drawn in to 69.5, (104, 103) is 5 away and
    // is pushed out to 10.25. A target on the shoulder has no direction, so only its distance is
    // checked.
    const Row rows[] = {
        {"within reach, bent clockwise", Vector2(140, 130), Vector2(130, 90), 0},
        {"within reach, bent the other way", Vector2(140, 130), Vector2(130, 110), 0},
        {"straight up", Vector2(100, 45), Vector2(130, 90), 0},
        {"beyond reach", Vector2(300, 100), Vector2(130, 90), upper + lower - 0.5},
        {"beyond reach behind", Vector2(-50, -80), Vector2(130, 110), upper + lower - 0.5},
        {"closer than the bones fold", Vector2(104, 103), Vector2(130, 90), std::abs(upper - lower) + 0.25},
        {"on the shoulder itself", shoulder, Vector2(130, 110), std::abs(upper - lower) + 0.25},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Vector2 hand = PlayerWeapon::reach_limit(r.target, shoulder, upper, lower);
        double want = r.reach > 0 ? r.reach : r.target.distance_to(shoulder);
        EXPECT_NEAR(hand.distance_to(shoulder), want, 1e-3);
        if (r.reach == 0) {
            EXPECT_NEAR(hand.distance_to(r.target), 0, 1e-4) << "a reachable hand stays put";
        }
        // Solved for the limited hand, not the raw target: at 200 px no triangle with sides of 40
        // and 30 exists.
        Vector2 elbow = PlayerWeapon::solve_elbow(shoulder, hand, upper, lower, r.source_elbow, grip);
        EXPECT_NEAR(elbow.distance_to(shoulder), upper, 2e-3);
        EXPECT_NEAR(elbow.distance_to(hand), lower, 2e-3);
        // The elbow stays on the painting's side of the line from the shoulder to the hand.
        float painted = (grip - shoulder).cross(r.source_elbow - shoulder);
        float posed = (hand - shoulder).cross(elbow - shoulder);
        // A product above zero asks for the same side and also rules out an elbow exactly on the
        // line. The margins of 0.5 and 0.25 in the reach keep the triangle from going flat, where
        // the bend would have no side.
        EXPECT_GT(painted * posed, 0.0f);
    }
}

TEST(WeaponPresentation, BoneOutlinesRunTheirCornersRoundTheBone) {
    // The half width is 15 at the first end and 9 at the second, and both ends run 4 beyond the
    // bone. Here c[0] is (10 + 15, 10 - 4) and c[2] is (10 - 9, 50 + 4).
    std::array<Vector2, 4> c = PlayerWeapon::bone_outline(Vector2(10, 10), Vector2(10, 50), 15, 9, 4);
    // Along +y the side vector (u.y, -u.x) points to +x.
    EXPECT_EQ(c[0], Vector2(25, 6));
    EXPECT_EQ(c[1], Vector2(-5, 6));
    EXPECT_EQ(c[2], Vector2(1, 54));
    EXPECT_EQ(c[3], Vector2(19, 54));
}

TEST(WeaponPresentation, AtRestTheRigSitsOnThePaintedArmInEveryView) {
    ClassicRig rig;
    rig.weapon->equip(Items::WOOD_SWORD);
    const PlayerWeapon::ToolArt* art = PlayerWeapon::TOOL_ART.find(Items::WOOD_SWORD);
    ASSERT_NE(art, nullptr);
    for (int octant = 0; octant < 8; ++octant) {
        SCOPED_TRACE(octant);
        rig.stance(octant_direction(octant), false);
        // INF stands for a time past the end of any swing, so this draws the resting arm.
        rig.weapon->present(PlayerWeapon::INF);
        PlayerWeapon* w = rig.weapon;
        PlayerHands::HandRecord rec = rig.record();
        // A record with shoulder and grip on one point would let the outline comparisons below
        // pass without showing anything, so the test stops here instead.
        ASSERT_GT(rec.shoulder.distance_to(rec.grip), 1.0f) << "the classic set has hand records";
        // The rig takes the figure's transform, mirroring included, so frame points land on its pixels.
        EXPECT_EQ(w->get_position(), rig.figure->get_position());
        EXPECT_EQ(w->get_rotation(), rig.figure->get_rotation());
        EXPECT_EQ(w->get_scale(), rig.figure->get_scale());
        EXPECT_EQ(w->get_skew(), rig.figure->get_skew());
        // The leftward views, octants 3 to 5, are the figure mirrored, and the weapon has to carry
        // the same negative x scale.
        EXPECT_EQ(w->get_scale().x < 0, octant >= 3 && octant <= 5);
        // Back poses are a different set from mirrored ones: octant 3 is mirrored yet in front,
        // octant 6 is a back pose yet not mirrored. Behind the figure the resting upper arm is
        // hidden.
        bool back = octant >= 4 && octant <= 6;
        EXPECT_EQ(w->get_z_index(), back ? -1 : 1);
        EXPECT_EQ(w->get_upper_arm()->is_visible(), !back);
        expect_points_near(w->get_upper_arm()->get_polygon(),
                           in_weapon_space(PlayerWeapon::bone_outline(rec.shoulder, rec.elbow, 15, 15, 4)),
                           1e-3f);
        // The forearm narrows from a half width of 14 at the elbow to 9 at the grip and runs 2
        // past each end, where the upper arm stays 15 wide on either side and runs 4 past.
        expect_points_near(w->get_forearm()->get_polygon(),
                           in_weapon_space(PlayerWeapon::bone_outline(rec.elbow, rec.grip, 14, 9, 2)), 1e-3f);
        EXPECT_EQ(w->get_socket()->get_position(), rec.grip - PlayerWeapon::PIVOT);
        // The tool's own twist is added on top of the common rest angle, so each tool's image can
        // be painted at a different slant.
        EXPECT_NEAR(w->get_socket()->get_rotation(), PlayerWeapon::REST_ANGLE + art->twist, 1e-9);
        EXPECT_EQ(w->get_socket()->get_scale(), Vector2(1, 1)) << "no draw-in without a flourish";
        EXPECT_EQ(w->get_hand_sprite()->get_position(), rec.grip - PlayerWeapon::PIVOT);
        EXPECT_EQ(w->get_hand_sprite()->get_rotation(), 0.0);
        EXPECT_EQ(w->get_hand_sprite()->is_visible(), rec.visible);
        EXPECT_TRUE(w->get_trail()->is_empty());
        EXPECT_EQ(w->get_arm_material()->get_shader_parameter("lifted"), Variant(false));
        EXPECT_EQ(w->get_arm_material()->get_shader_parameter("exchange_hands"),
                  Variant(octant >= 3 && octant <= 5));
    }
}

TEST(WeaponPresentation, TheChildrenAndTheShaderAreInPlaceAtStartUp) {
    ClassicRig rig;
    PlayerWeapon* w = rig.weapon;
    std::vector<std::string> names;
    for (Node* child : w->get_children()) names.push_back(child->get_name().str());
    // Siblings are drawn in tree order, so this order is also the layering: the trail lies beneath
    // the tool, the bones cover the tool, and the hand closes over all of them.
    EXPECT_EQ(names, (std::vector<std::string>{"Trail", "Socket", "UpperArm", "Forearm", "Hand"}));
    EXPECT_EQ(w->get_tool_sprite()->get_parent(), w->get_socket());
    for (CanvasItem* part :
         {static_cast<CanvasItem*>(w->get_trail()), static_cast<CanvasItem*>(w->get_tool_sprite()),
          static_cast<CanvasItem*>(w->get_hand_sprite())})
        EXPECT_EQ(part->get_texture_filter_in_tree(), Texture2D::FILTER_LINEAR_MIPMAP);
    // The weapon works out its own picture between ticks from its two clocks; interpolating its
    // transform as well would smooth the motion a second time.
    EXPECT_FALSE(w->is_physics_interpolated());
    EXPECT_EQ(w->get_trail()->get_material()->get_blend_mode(), Material::BLEND_ADD);
    EXPECT_EQ(w->get_trail()->get_material()->get_light_mode(), Material::LIGHT_MODE_UNSHADED);
    // The body shader is ours and sits on the frames sprite; its underlay is the generated one.
    std::shared_ptr<ShaderMaterial> arm = w->get_arm_material();
    ASSERT_NE(arm, nullptr);
    EXPECT_FALSE(arm->get_shader()->is_placeholder());
    // The weapon and the sprite share one material object, so a parameter the weapon writes shows
    // on the body at once.
    EXPECT_EQ(rig.figure->get_frames_sprite()->get_material(), arm);
    ASSERT_NE(arm->get_shader_texture("underlay"), nullptr);
    EXPECT_FALSE(arm->get_shader_texture("underlay")->is_placeholder());
    // Fists carry no image; a tool's image hangs from its grip.
    EXPECT_FALSE(w->get_tool_sprite()->is_visible());
    w->equip(Items::WOOD_AXE);
    EXPECT_TRUE(w->get_tool_sprite()->is_visible());
    EXPECT_NE(w->get_tool_sprite()->get_texture(), nullptr);
    EXPECT_EQ(w->get_tool_sprite()->get_scale(), Vector2(0.72f, 0.72f));
    // The uncentred image is shifted so that its pixel (30, 96), scaled by 0.72, falls on the
    // socket's origin: (-21.6, -69.12). Turning the socket then turns the tool about the grip.
    EXPECT_EQ(w->get_tool_sprite()->get_position(), Vector2(30, 96) * -0.72f);
    EXPECT_FALSE(w->get_tool_sprite()->is_centered());
    w->equip(Items::FISTS);
    EXPECT_FALSE(w->get_tool_sprite()->is_visible());
}

TEST(WeaponPresentation, AFullViewSetShowsNothingWhateverTheTool) {
    const StringName tools[] = {Items::FISTS,
                                Items::WOOD_AXE,
                                Items::WOOD_SWORD,
                                Items::SPEAR,
                                Items::WRENCH,
                                Items::BOW,
                                Items::class_weapon("berserker")};
    for (const StringName& tool : tools) {
        SCOPED_TRACE(tool.str());
        // A fresh rig for each tool, because the change of set below takes the shader away and
        // nothing puts it back.
        ClassicRig rig;
        // No rule brings a figure back to the classic set, so the arm shader goes for good.
        rig.figure->set_frames(full_set());
        EXPECT_EQ(rig.figure->get_frames_sprite()->get_material(), nullptr);
        rig.weapon->equip(tool);
        rig.stance(EAST);
        // The swing itself must still be accepted and run; a full-view set changes what the weapon
        // draws, not what it does.
        ASSERT_TRUE(rig.weapon->swing(EAST));
        for (int n = 0; n < 10; ++n) {
            // The bearer is a plain node that does not tick the weapon, so the test moves the
            // swing clock by hand and then lets the tree draw.
            rig.weapon->advance(TICK, EAST);
            rig.tree.advance(TICK);
            PlayerWeapon* w = rig.weapon;
            // The weapon goes back to the identity transform rather than following the figure at
            // (300, 200).
            EXPECT_EQ(w->get_position(), Vector2());
            EXPECT_EQ(w->get_rotation(), 0.0);
            EXPECT_EQ(w->get_scale(), Vector2(1, 1));
            EXPECT_FALSE(w->get_upper_arm()->is_visible());
            EXPECT_FALSE(w->get_forearm()->is_visible());
            EXPECT_FALSE(w->get_hand_sprite()->is_visible());
            EXPECT_FALSE(w->get_socket()->is_visible());
            EXPECT_TRUE(w->get_trail()->is_empty());
        }
        EXPECT_EQ(rig.figure->get_frames_sprite()->get_material(), nullptr);
    }
}

TEST(WeaponPresentation, AFigureStartingOnAFullViewSetNeverTakesTheShader) {
    // Here the full-view set is already in place when the nodes enter the tree, unlike the test
    // above, where it replaces the classic set afterwards.
    ClassicRig rig(full_set());
    EXPECT_EQ(rig.figure->get_frames_sprite()->get_material(), nullptr);
    rig.weapon->equip(Items::WOOD_SWORD);
    rig.weapon->present(0.2);
    EXPECT_FALSE(rig.weapon->get_socket()->is_visible());
}

TEST(WeaponPresentation, TheDrawInOvershootsAndTurnsIntoTheHand) {
    ClassicRig rig;
    PlayerWeapon* w = rig.weapon;
    rig.stance(EAST, false);
    // 0.8 is the sword's own twist, added to the rest angle as in the resting rig.
    const double rest = PlayerWeapon::REST_ANGLE + 0.8;
    // The second argument asks for the draw-in. At its start the tool is at 0.55 of its size and
    // turned 1.1 radians back from rest.
    w->equip(Items::WOOD_SWORD, true);
    w->present(PlayerWeapon::INF);
    EXPECT_NEAR(w->get_socket()->get_scale().x, 0.55, 1e-6);
    EXPECT_NEAR(w->get_socket()->get_rotation(), rest - 1.1, 1e-9);
    // 0.56 of the way in, the tool is at its largest, about 105.4 %, and still turning in.
    rig.tree.advance(0.56 * PlayerWeapon::DRAW_SECONDS);
    // Pins the duration too: 0.1344 is 0.56 of 0.24 s.
    ASSERT_NEAR(w->get_draw_in_clock(), 0.1344, 1e-9);
    EXPECT_NEAR(w->get_socket()->get_scale().x, 1.05436, 1e-4);
    // Turning and scaling follow different curves. A smoothstep of 0.56 is 0.9408 - 0.3512 =
    // 0.5896, which leaves 0.4104 of the 1.1 radians, or 0.4515, while the scale is already past
    // 1.
    EXPECT_NEAR(w->get_socket()->get_rotation(), rest - 0.451475, 1e-4);
    // The clock would stand at 0.3344, past the 0.24 s of the draw-in, so scale and angle must
    // have settled exactly.
    rig.tree.advance(0.2);
    EXPECT_EQ(w->get_socket()->get_scale(), Vector2(1, 1));
    EXPECT_NEAR(w->get_socket()->get_rotation(), rest, 1e-12);
}

TEST(WeaponPresentation, AHiddenHandShowsThroughADrawnSwing) {
    ClassicRig rig;
    PlayerWeapon* w = rig.weapon;
    w->equip(Items::WOOD_AXE);
    int hidden_views = 0;
    for (int octant = 0; octant < 8; ++octant) {
        rig.stance(octant_direction(octant));
        // Views whose hand is painted visible prove nothing here; the count below makes sure that
        // not all of them were skipped.
        if (rig.record().visible) continue;
        SCOPED_TRACE(octant);
        ++hidden_views;
        w->present(PlayerWeapon::INF);
        EXPECT_FALSE(w->get_hand_sprite()->is_visible());
        // Nothing advances the swing clock in this loop, so from the second hidden view on an
        // earlier swing is still unfinished. Passing true has the new one accepted all the same.
        ASSERT_TRUE(w->swing(octant_direction(octant), true));
        // `present` draws the swing at the time it is given and leaves the clock alone, which lets
        // a test pick any moment directly.
        w->present(0.15);
        EXPECT_TRUE(w->get_hand_sprite()->is_visible());
        // A swing drawn out of the combat pose is no drawn swing: the figure is not holding still for it.
        rig.figure->set_combat_pose(false);
        w->present(0.15);
        EXPECT_FALSE(w->get_hand_sprite()->is_visible());
    }
    EXPECT_GT(hidden_views, 0) << "the classic set hides its far hand in some view";
}

TEST(WeaponPresentation, ASwingLiftsThePaintedArmAndPosesTheBones) {
    ClassicRig rig;
    PlayerWeapon* w = rig.weapon;
    w->equip(Items::WOOD_SWORD);
    struct Row {
        int octant;
        bool lifted;  // not in the back pose of the west view, whose carried arm is the hidden one
    };
    const Row rows[] = {{0, true},  {1, true}, {2, true}, {3, true},
                        {4, false}, {5, true}, {6, true}, {7, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.octant);
        Vector2 dir = octant_direction(r.octant);
        rig.stance(dir);
        ASSERT_TRUE(w->swing(dir, true));
        PlayerHands::HandRecord rec = rig.record();
        // The times are spread over the swing from wind-up to return, so the bones are checked
        // while reaching as well as near rest.
        for (double t : {0.05, 0.1, 0.13, 0.18, 0.3}) {
            SCOPED_TRACE(t);
            w->present(t);
            EXPECT_EQ(w->get_arm_material()->get_shader_parameter("lifted"), Variant(r.lifted));
            EXPECT_TRUE(w->get_upper_arm()->is_visible()) << "a swing shows the bones even in a back pose";
            // The bones keep their lengths and meet at the elbow.
            const std::vector<Vector2>& up = w->get_upper_arm()->get_polygon();
            const std::vector<Vector2>& fore = w->get_forearm()->get_polygon();
            // The widths are twice the half widths of the outline: 30 for the upper arm, 28 at the
            // elbow end of the forearm and 18 at the grip. Posing may turn and move a bone but
            // must not stretch it.
            EXPECT_NEAR(up[0].distance_to(up[1]), 30, 1e-3);
            EXPECT_NEAR(fore[0].distance_to(fore[1]), 28, 1e-3);
            EXPECT_NEAR(fore[2].distance_to(fore[3]), 18, 1e-3);
            Vector2 hand = w->get_last_hand();
            EXPECT_EQ(w->get_socket()->get_position(), hand - PlayerWeapon::PIVOT);
            // The bones' lengths are measured in the painted record, and the hand must stay 0.5
            // short of their sum, just as `reach_limit` leaves it.
            EXPECT_LE(hand.distance_to(rec.shoulder),
                      rec.shoulder.distance_to(rec.elbow) + rec.elbow.distance_to(rec.grip) - 0.5 + 1e-3);
            PlayerWeapon::KeyPose k = w->key_pose(t);
            EXPECT_NEAR(w->get_last_angle(), k.angle, 1e-12);
            // `key_pose` gives the hand the swing asks for; what is drawn is that point after the
            // reach limit. Comparing with the raw key pose would fail wherever the swing reaches
            // past the arm.
            EXPECT_EQ(hand,
                      PlayerWeapon::reach_limit(k.hand, rec.shoulder, rec.shoulder.distance_to(rec.elbow),
                                                rec.elbow.distance_to(rec.grip)));
        }
        // Over the back pose the rig goes behind the figure.
        EXPECT_EQ(w->get_z_index(), r.octant >= 4 && r.octant <= 6 ? -1 : 1);
        // The swing has not run out, yet drawing at INF already puts the painted arm back: the
        // lift follows the time presented.
        w->present(PlayerWeapon::INF);
        EXPECT_EQ(w->get_arm_material()->get_shader_parameter("lifted"), Variant(false));
    }
}

TEST(WeaponPresentation, FacingWestTheBonesWearTheNearArmsPainting) {
    ClassicRig rig;
    rig.stance(octant_direction(4), false);
    rig.weapon->present(PlayerWeapon::INF);
    StringName anim = rig.figure->get_shown_animation();
    int frame = rig.figure->get_shown_frame();
    // The last argument swaps the hands. In the mirrored west view the swapped record is the arm
    // that carries the tool, and the unswapped one is the near arm, whose painting is used for the
    // texture.
    PlayerHands::HandRecord carried = PlayerHands::pose(anim, frame, true);
    PlayerHands::HandRecord near = PlayerHands::pose(anim, frame, false);
    auto atlas =
        std::dynamic_pointer_cast<AtlasTexture>(rig.figure->get_frames()->get_frame_texture(anim, frame));
    ASSERT_NE(atlas, nullptr);
    // Records count from the corner of a single frame, whereas texture coordinates count from the
    // corner of the whole atlas, so the frame's region has to be added.
    Vector2 corner = atlas->get_region().position;
    std::vector<Vector2> want;
    for (Vector2 p : PlayerWeapon::bone_outline(near.shoulder, near.elbow, 15, 15, 4))
        want.push_back(p + corner);
    expect_points_near(rig.weapon->get_upper_arm()->get_uv(), want, 1e-3f);
    // The bones themselves stand where the carried arm is painted.
    expect_points_near(
        rig.weapon->get_upper_arm()->get_polygon(),
        in_weapon_space(PlayerWeapon::bone_outline(carried.shoulder, carried.elbow, 15, 15, 4)), 1e-3f);
    EXPECT_EQ(rig.weapon->get_hand_sprite()->get_region_rect(),
              Rect2(near.hand_rect.position + corner, near.hand_rect.size));
    // Places the cut-out hand so that its painted grip lands on the sprite's own position, which
    // is where the carried grip stands.
    EXPECT_EQ(rig.weapon->get_hand_sprite()->get_offset(), near.hand_rect.position - near.grip);
}

TEST(WeaponPresentation, ThePoseIsWorkedOutOnlyWhenTheFrameChanges) {
    ClassicRig rig;
    PlayerWeapon* w = rig.weapon;
    w->equip(Items::WOOD_SWORD);
    rig.stance(EAST);
    w->present(PlayerWeapon::INF);
    // The first presentation has already prepared this frame, so the counter is read after it and
    // the test measures differences.
    int before = w->get_pose_preparations();
    ASSERT_TRUE(w->swing(EAST));
    for (int n = 0; n < 30; ++n) {
        w->advance(TICK, EAST);
        rig.tree.advance(TICK);
    }
    EXPECT_EQ(w->get_pose_preparations(), before) << "a swing over one frame works the frame out once";
    rig.stance(octant_direction(2));
    w->present(PlayerWeapon::INF);
    EXPECT_EQ(w->get_pose_preparations(), before + 1);
    // Out of the combat pose the idle cycle moves on to its next frame.
    rig.figure->set_combat_pose(false);
    for (int n = 0; n < 60; ++n) rig.figure->advance(Vector2(), Vector2(), TICK);
    // Without a real change of frame the count below would have nothing to show.
    ASSERT_NE(rig.figure->get_shown_frame(), 0);
    w->present(PlayerWeapon::INF);
    w->present(PlayerWeapon::INF);
    // However many frames the idle cycle went through in those 60 ticks, nothing was presented in
    // between, so one preparation is added; the second call on the same frame adds none.
    EXPECT_EQ(w->get_pose_preparations(), before + 2);
}

TEST(WeaponPresentation, DrawingRunsBetweenTicksAndStandsStillInHitStop) {
    ClassicRig rig;
    PlayerWeapon* w = rig.weapon;
    w->equip(Items::WOOD_SWORD);
    rig.stance(EAST);
    // The hit-stop is asked for from inside the impact signal, in the very tick in which the blow
    // lands.
    w->impact.connect([w](Vector2) { w->hold(0.1); });
    ASSERT_TRUE(w->swing(EAST));
    for (int n = 0; n < 3; ++n) w->advance(TICK, EAST);
    // Three quarters of a tick after the last one, the picture is three quarters of the way on.
    rig.tree.advance(0.75 * TICK);
    // After three ticks the clocks stand at 2/60 and 3/60 s, so the picture belongs to 2.75/60,
    // about 0.0458 s.
    double drawn = w->get_previous_elapsed() + (w->get_elapsed() - w->get_previous_elapsed()) * 0.75;
    EXPECT_NEAR(w->get_last_angle(), w->key_pose(drawn).angle, 1e-6);
    // Makes sure the check above can tell a drawing between ticks from one made at the latest
    // tick.
    EXPECT_GT(std::abs(w->get_last_angle() - w->key_pose(w->get_elapsed()).angle), 1e-4);
    // Frozen at the blow, any share of a tick draws the same picture.
    while (w->get_hitstop() <= 0.0) w->advance(TICK, EAST);
    // The tick that landed the blow began before the impact, so a share of it would still move the
    // arm. One more tick within the 0.1 s hold puts both of its ends at the impact.
    w->advance(TICK, EAST);
    rig.tree.advance(0.1 * TICK);
    Vector2 hand = w->get_last_hand();
    rig.tree.advance(0.5 * TICK);
    EXPECT_EQ(w->get_last_hand(), hand);
    EXPECT_NEAR(w->get_last_angle(), w->key_pose(w->get_timing().impact).angle, 1e-9);
}

TEST(WeaponPresentation, AChainedSwingSetsOutFromTheLastDrawnHand) {
    ClassicRig rig;
    PlayerWeapon* w = rig.weapon;
    w->equip(Items::WOOD_SWORD);
    rig.stance(EAST);
    ASSERT_TRUE(w->swing(EAST));
    while (!w->can_swing()) {
        w->advance(TICK, EAST, true);
        // A chained swing starts from the hand as last drawn, so each tick has to be presented or
        // the start point would be out of date.
        w->present(w->get_elapsed());
    }
    Vector2 hand = w->get_last_hand();
    double angle = w->get_last_angle();
    // If the arm were already back at the grip, a chained start and a start from rest would look
    // the same.
    ASSERT_GT(hand.distance_to(rig.record().grip), 1.0f) << "the arm is still on its way back";
    ASSERT_TRUE(w->swing(Vector2(4, 1)));
    ASSERT_TRUE(w->is_chained());
    EXPECT_EQ(w->key_pose(0.0).hand, hand);
    EXPECT_NEAR(w->key_pose(0.0).angle, angle, 1e-12);
    // An unchained swing sets out from rest.
    for (int n = 0; n < 40; ++n) w->advance(TICK, EAST);
    ASSERT_TRUE(w->swing(EAST));
    EXPECT_FALSE(w->is_chained());
    EXPECT_EQ(w->key_pose(0.0).hand, rig.record().grip);
    EXPECT_EQ(w->key_pose(0.0).angle, PlayerWeapon::REST_ANGLE);
}

TEST(WeaponPresentation, TheOutgoingFrameKeepsItsOwnCopyOfTheArmShader) {
    ClassicRig rig;
    std::shared_ptr<ShaderMaterial> arm = rig.weapon->get_arm_material();
    rig.stance(EAST, false);
    // The idle cycle moves to its next frame and cross-fades to it.
    int frame = rig.figure->get_shown_frame();
    // The limit of 120 ticks turns an idle cycle that never moves on into a failed assertion
    // instead of an endless loop.
    for (int n = 0; n < 120 && rig.figure->get_shown_frame() == frame; ++n)
        rig.figure->advance(Vector2(), Vector2(), TICK);
    ASSERT_TRUE(rig.figure->is_cross_fading());
    auto outgoing =
        std::dynamic_pointer_cast<ShaderMaterial>(rig.figure->get_transition_sprite()->get_material());
    ASSERT_NE(outgoing, nullptr);
    EXPECT_NE(outgoing, arm);
    EXPECT_EQ(outgoing->get_shader(), arm->get_shader());
    // The two agree only until the weapon presents the new frame, so this has to be checked, and
    // the value kept, before the call below.
    EXPECT_EQ(outgoing->get_shader_parameter("frame_origin"), arm->get_shader_parameter("frame_origin"));
    Variant origin = outgoing->get_shader_parameter("frame_origin");
    // The weapon writes the incoming frame's values; the outgoing one keeps its own.
    rig.weapon->present(PlayerWeapon::INF);
    EXPECT_NE(arm->get_shader_parameter("frame_origin"), origin);
    EXPECT_EQ(outgoing->get_shader_parameter("frame_origin"), origin);
    EXPECT_EQ(rig.figure->get_frames_sprite()->get_material(), arm);
}

TEST(WeaponTrail, TheSwordsTrailGrowsFromItsCockAndFadesAfterTheFollowThrough) {
    ClassicRig rig;
    PlayerWeapon* w = rig.weapon;
    w->equip(Items::WOOD_SWORD);
    rig.stance(EAST);
    ASSERT_TRUE(w->swing(EAST));
    WeaponTrail* trail = w->get_trail();
    // The last of these times lies just before the trail's start and the next loop begins 0.001 s
    // later, which pins the start closely.
    for (double t : {0.0, 0.05, 0.105, 0.1085}) {
        w->present(t);
        EXPECT_TRUE(trail->is_empty()) << t;
    }
    double grown = 0;
    std::vector<Vector2> newest;
    for (double t = 0.1095; t <= 0.23; t += 0.01) {
        SCOPED_TRACE(t);
        w->present(t);
        // The number of samples is fixed from the first moment, so growth shows in the length of
        // the edge and not in its count.
        ASSERT_EQ(trail->get_edge().size(), 14u);
        ASSERT_EQ(trail->get_heel().size(), 14u);
        EXPECT_EQ(trail->get_fade(), 1.0);
        EXPECT_EQ(trail->get_color(), w->get_timing().trail_color);
        // The newest sample is the blade as it is drawn now, without the draw-in.
        double turn = w->get_last_angle() + 0.8;
        // From the grip pixel to the tip pixel is (73, -76), about 105.4 long and 75.9 after
        // scaling; turned and added to the hand it gives the tip in weapon space.
        Vector2 tip = w->get_last_hand() - PlayerWeapon::PIVOT +
                      (Vector2(103, 20) - Vector2(30, 96)).rotated(turn) * 0.72f;
        EXPECT_NEAR(trail->get_edge().back().x, tip.x, 1e-3);
        EXPECT_NEAR(trail->get_edge().back().y, tip.y, 1e-3);
        // Up to here the blade keeps sweeping and the edge must lengthen; later samples are held
        // to the tip and the count alone.
        if (t < 0.19) {
            EXPECT_GT(length_of(trail->get_edge()), grown);
            grown = length_of(trail->get_edge());
        }
    }
    w->present(0.23);
    // A copy, so that later presentations cannot change what they are compared with.
    std::vector<Vector2> stopped = trail->get_edge();
    double fade = 1.0;
    for (double t : {0.25, 0.28, 0.31}) {
        SCOPED_TRACE(t);
        w->present(t);
        ASSERT_FALSE(trail->is_empty());
        EXPECT_EQ(trail->get_edge().back(), stopped.back()) << "it grows no further after the follow-through";
        EXPECT_LT(trail->get_fade(), fade);
        fade = trail->get_fade();
    }
    for (double t : {0.3115, 0.35, 0.4, PlayerWeapon::INF}) {
        w->present(t);
        EXPECT_TRUE(trail->is_empty()) << t;
    }
}

TEST(WeaponTrail, FistsAndTheWrenchNeverLeaveOneWhileBladesDo) {
    struct Row {
        StringName tool;
        bool trail;
    };
    const Row rows[] = {{Items::FISTS, false},
                        {Items::WRENCH, false},
                        {Items::WOOD_AXE, true},
                        {Items::WOOD_SWORD, true},
                        {Items::SPEAR, true}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tool.str());
        ClassicRig rig;
        PlayerWeapon* w = rig.weapon;
        w->equip(r.tool);
        rig.stance(EAST);
        ASSERT_TRUE(w->swing(EAST));
        bool seen = false;
        // The cap of 60 ticks ends the loop even if a swing never finishes.
        for (int n = 0; n < 60 && w->is_swinging(); ++n) {
            w->advance(TICK, EAST);
            // Looks at points inside each tick as well as at its end, as drawing does, so a trail
            // that shows only briefly is still noticed.
            for (double share : {0.25, 0.5, 1.0}) {
                w->present(w->get_previous_elapsed() +
                           (w->get_elapsed() - w->get_previous_elapsed()) * share);
                seen = seen || !w->get_trail()->is_empty();
            }
        }
        EXPECT_EQ(seen, r.trail);
    }
}

TEST(WeaponTrail, DrawsTwoTrianglesASegmentBrightestAtTheTipAndTheNewestEnd) {
    SceneTree tree;
    auto* trail = new WeaponTrail();
    tree.get_root()->add_child(trail);
    trail->set_color(Color(0.5f, 0.6f, 1.0f));
    std::vector<Vector2> heel = {Vector2(0, 10), Vector2(10, 10), Vector2(20, 10)};
    std::vector<Vector2> edge = {Vector2(0, 0), Vector2(10, 0), Vector2(20, 0)};
    // Three samples make two segments, hence the four triangles expected below.
    trail->show_arc(heel, edge, 0.5);
    trail->update_draw();
    const std::vector<DrawCommand>& cmds = trail->get_draw_commands();
    ASSERT_EQ(cmds.size(), 4u);
    // Segment 1 of 2: the newest corner at 1^1.2 × fade × strength, the oldest at (1/2)^1.2 of that.
    const DrawCommand& last = cmds[2];
    // The inner rim is drawn 85 % of the way from edge to heel: with the edge at y = 0 and the
    // heel at y = 10 it lies at 8.5.
    EXPECT_EQ(last.points, (std::vector<Vector2>{Vector2(10, 0), Vector2(20, 0), Vector2(20, 8.5f)}));
    ASSERT_EQ(last.colors.size(), 3u);
    // In numbers, 0.5^1.2 is about 0.435, and times 0.5 of fade and 0.65 of strength that gives
    // about 0.141, against 0.325 at the newest corner.
    EXPECT_NEAR(last.colors[0].a, std::pow(0.5, 1.2) * 0.5 * 0.65, 1e-6);
    EXPECT_NEAR(last.colors[1].a, 0.5 * 0.65, 1e-6);
    EXPECT_EQ(last.colors[2].a, 0.0f);
    EXPECT_EQ(last.colors[1].r, 0.5f);
    // The second triangle shares the diagonal from (10, 0) to (20, 8.5) with the first, so the two
    // close the segment without a gap.
    EXPECT_EQ(cmds[3].points, (std::vector<Vector2>{Vector2(10, 0), Vector2(20, 8.5f), Vector2(10, 8.5f)}));
    EXPECT_EQ(cmds[0].colors[0].a, 0.0f) << "the oldest end is clear";
    // Nothing to draw: a single sample, or no fade left.
    for (double fade : {0.0, -1.0}) {
        trail->show_arc(heel, edge, fade);
        trail->update_draw();
        EXPECT_TRUE(trail->get_draw_commands().empty());
    }
    trail->show_arc({Vector2()}, {Vector2()}, 1.0);
    trail->update_draw();
    EXPECT_TRUE(trail->get_draw_commands().empty());
    trail->clear();
    EXPECT_TRUE(trail->is_empty());
    // Uses up the redraw that the first clear asked for; otherwise the check after the second
    // clear would still see that request.
    trail->update_draw();
    trail->clear();
    EXPECT_FALSE(trail->is_redraw_pending()) << "clearing an empty trail asks for nothing";
    // A strength above the range is brought back to 1 rather than refused.
    trail->set_strength(3.0);
    EXPECT_EQ(trail->get_strength(), 1.0);
}
