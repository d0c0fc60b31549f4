/*
 * Turns a figure's key, an action name and a frame number into joint positions, and those into
 * picture points. figure_look picks colours, gear and build; figure_pose uses the build and the
 * action's key values to place the joints in body space, where a points forward, b to the figure's
 * right and z up from the ground. FigureProjection then turns such points by the facing, flattens
 * them into the picture and gives their drawing depth. Some actions change the pose's facing or
 * set its fall, so a projection has to take both from the finished pose.
 */
#include "tools/asset_gen/figure_rig.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

// Piecewise-linear through equally spaced keys over t in 0..1.
double keys(double t, std::initializer_list<double> k) {
    // The list needs at least one key; a single one is returned at once, since the code below
    // reads a pair.
    std::vector<double> v(k);
    if (v.size() == 1) return v[0];
    double x = std::clamp(t, 0.0, 1.0) * static_cast<double>(v.size() - 1);
    // The cap at size - 2 keeps v[i + 1] inside the list when t is 1: with five keys x is 4, i
    // becomes 3 and f is 1, which gives the last key exactly. For t = 0.3 and {0, 6, 4, 2, 0}, x
    // is 1.2 and the result is 6 + (4 - 6) * 0.2 = 5.6.
    size_t i = std::min(static_cast<size_t>(x), v.size() - 2);
    double f = x - static_cast<double>(i);
    return v[i] + (v[i + 1] - v[i]) * f;
}

// Starts and ends at zero speed: 0.25 gives about 0.16, 0.5 gives 0.5.
double smooth(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

P3 add(P3 p, double a, double b, double z) {
    return {p.a + a, p.b + b, p.z + z};
}

// A limb direction: swing 0 hangs down, pi/2 points forward, pi straight up; spread turns it outward to
// the limb's own side.
P3 limb(double swing, double spread, double side) {
    // The squares of the three parts sum to 1 for any angles, so callers can multiply by a length
    // directly. `side` is -1 for the left and 1 for the right; a negative spread swings the limb
    // across the body.
    return {std::sin(swing) * std::cos(spread), side * std::sin(spread), -std::cos(swing) * std::cos(spread)};
}

// The defaults are a relaxed hanging arm, and an action that leaves a value alone keeps them. The
// order of the fields matters, because some actions fill them with a plain brace list.
struct ArmKeys {
    double swing = 0.1, spread = 0.18, bend = 0.25;
};

void place_arm(const FigureLook& look, const P3& shoulder, const ArmKeys& k, double side, P3& elbow,
               P3& hand) {
    double l1 = 13 * look.stature, l2 = 12 * look.stature;
    P3 d1 = limb(k.swing, k.spread, side);
    elbow = add(shoulder, d1.a * l1, d1.b * l1, d1.z * l1);
    // The bend is added to the upper arm's swing, so it is relative: a swing of 1.0 with a bend of
    // 1.2 points the forearm at 2.2. Both parts share one spread.
    P3 d2 = limb(k.swing + k.bend, k.spread, side);
    hand = add(elbow, d2.a * l2, d2.b * l2, d2.z * l2);
}

// How a named action moves: a handful of kinds cover every action of the six callings.
enum class Move {
    IDLE,
    WALK,
    RUN,
    DEATH,
    JUMP,
    RECOIL,
    SHOOT,
    SWING_SIDE,
    SWING_OVERHEAD,
    SWING_RISING,
    CAST_ONE,
    CAST_OPEN,
    CAST_CHEST,
    CAST_UP,
    CAST_FORWARD,
    WAR_CRY,
    KNEEL_FORGE,
    KNEEL_DEPLOY,
    DASH,
    SPIN,
    SLAM,
    BITE
};

// Names must match exactly. Three actions are also compared by name in figure_pose, and "shoot" in
// paint_person, so a renamed action has to change there too.
Move move_of(const std::string& anim) {
    static const std::vector<std::pair<const char*, Move>> table = {
        {"idle", Move::IDLE},
        {"walk", Move::WALK},
        {"run", Move::RUN},
        {"death", Move::DEATH},
        {"jump", Move::JUMP},
        {"recoil", Move::RECOIL},
        {"shoot", Move::SHOOT},
        {"attack_swing", Move::SWING_SIDE},
        {"oath_slash", Move::SWING_SIDE},
        {"downward_sword_slash", Move::SWING_OVERHEAD},
        {"hammer_smash", Move::SWING_OVERHEAD},
        {"overhead_slash", Move::SWING_OVERHEAD},
        {"dawn_judgment", Move::SWING_OVERHEAD},
        {"crimson_judgment", Move::SWING_OVERHEAD},
        {"rising_sword_slash", Move::SWING_RISING},
        {"raised_hand_cast", Move::CAST_ONE},
        {"open_arms_prayer", Move::CAST_OPEN},
        {"leaf_vortex", Move::CAST_OPEN},
        {"hands_to_chest", Move::CAST_CHEST},
        {"holy_light", Move::CAST_UP},
        {"spell_chant", Move::CAST_FORWARD},
        {"war_cry", Move::WAR_CRY},
        {"defensive_forge", Move::KNEEL_FORGE},
        {"deploy_turret", Move::KNEEL_DEPLOY},
        {"wind_dash", Move::DASH},
        {"whirling_axe", Move::SPIN},
        {"earth_shatter", Move::SLAM},
        {"bite", Move::BITE},
        // The Alchemist's own moves, on the casting poses: a hand to the hat brim, the flask to her nose,
        // the flask held out and swirled, both arms flung up at a discovery.
        {"hat_adjustment", Move::CAST_ONE},
        {"potion_sniff", Move::CAST_CHEST},
        {"potion_swirl", Move::CAST_FORWARD},
        {"excited_discovery", Move::CAST_UP},
        {"curious_head_tilt", Move::RECOIL},
    };
    for (const auto& [name, move] : table)
        if (anim == name) return move;
    // An unknown name is no error: the figure simply stands and breathes.
    return Move::IDLE;
}

}  // namespace

FigureLook figure_look(const std::string& key) {
    FigureLook l;
    // Set before the branches, so a look that names no skin or glow of its own keeps these two.
    l.skin = hex(0xe2b592);
    l.glow = Palette::FIRE;
    if (key == "ranger") {
        l.hair = hex(0x6b4a2a);
        l.top = hex(0x4f7a3a);
        l.top_dark = hex(0x2a4322);
        l.legs = hex(0x5c4630);
        l.boots = hex(0x3b2a1c);
        l.cape = hex(0x36592c);
        l.trim = hex(0xc8a45a);
        l.glow = hex(0x9be06a);
        l.head = FigureHead::HOOD;
        l.weapon = FigureWeapon::BOW;
        l.has_cape = true;
        l.quiver = true;
    } else if (key == "engineer") {
        l.skin = hex(0xd9a27c);
        l.hair = hex(0xd0742c);
        l.top = hex(0x8a5a34);
        l.top_dark = hex(0x4f3320);
        l.legs = hex(0x4d4f55);
        l.boots = hex(0x2e2a26);
        l.trim = hex(0xe0a640);
        l.glow = Palette::EMBER;
        l.head = FigureHead::HELM_BEARD;
        l.weapon = FigureWeapon::HAMMER;
        // Stature shortens heights and limbs, while girth widens hips, shoulders and trunk. Here
        // the hips stand at 40 * 0.8 = 32 and the neck at 54.4, and a stature below 1 also selects
        // the larger head.
        l.stature = 0.8;
        l.girth = 1.35;
    } else if (key == "alchemist") {
        // A long plum robe, a wide hat and her flasks; her magic glows green.
        l.skin = hex(0xd9a888);
        l.hair = hex(0x9a9a9a);
        l.top = hex(0x5a3a5e);
        l.top_dark = hex(0x3c2640);
        l.legs = hex(0x4a2e4e);
        l.boots = hex(0x2e2220);
        l.cape = hex(0x3a3048);
        l.trim = hex(0xc9a24a);
        l.glow = hex(0x8cf07a);
        l.head = FigureHead::WIDE_HAT;
        l.weapon = FigureWeapon::FLASK;
        // With a robe the legs are not painted, and `legs` becomes the colour of the skirt.
        l.robe = true;
        l.girth = 1.05;
    } else if (key == "cleric") {
        l.hair = hex(0xe8d9a8);
        l.top = hex(0xf1ecdf);
        l.top_dark = hex(0xb9ae96);
        l.legs = hex(0xe6dfcf);
        l.boots = hex(0x8c7a5a);
        l.cape = hex(0xe8c25a);
        l.trim = Palette::GOLD;
        l.glow = hex(0xfff1b0);
        l.head = FigureHead::VEIL;
        l.weapon = FigureWeapon::BOOK;
        l.robe = true;
        l.girth = 0.95;
    } else if (key == "berserker") {
        l.skin = hex(0xd89a78);
        l.hair = hex(0xc23a22);
        l.top = hex(0x6e2a22);
        l.top_dark = hex(0x3a1612);
        l.legs = hex(0x4a3426);
        l.boots = hex(0x2a1d14);
        l.cape = hex(0x8a7a62);
        l.trim = hex(0xb8b8b0);
        l.glow = Palette::BLOOD;
        l.head = FigureHead::WILD_HAIR;
        l.weapon = FigureWeapon::AXE;
        l.bare_arms = true;
        l.has_cape = true;
        l.girth = 1.15;
    } else if (key == "wild_knight") {
        l.hair = hex(0xe0d6c0);
        l.top = hex(0xb9c3cc);
        l.top_dark = hex(0x5c6873);
        l.legs = hex(0x8d98a3);
        l.boots = hex(0x4a525a);
        l.cape = hex(0xf2efe6);
        l.trim = hex(0x3f6fc4);
        l.glow = hex(0xffe69a);
        l.head = FigureHead::PLUMED_HELM;
        l.weapon = FigureWeapon::LONGSWORD;
        l.has_cape = true;
        // Besides the shield on the left arm, this gives the figure the cross on the chest.
        l.shield = true;
        l.girth = 1.1;
    } else if (key == "sword_slinger") {
        l.hair = hex(0x2c2434);
        l.top = hex(0x3d5fb0);
        l.top_dark = hex(0x1f2f60);
        l.legs = hex(0x2c2f3a);
        l.boots = hex(0x5a3b26);
        l.cape = hex(0xb0343c);
        // Trim also colours this sword's cross-guard and the strap over the chest.
        l.trim = hex(0xe6e6ee);
        l.glow = hex(0x8fd0ff);
        l.head = FigureHead::PONYTAIL;
        l.weapon = FigureWeapon::SWORD;
        l.has_cape = true;
        l.girth = 0.9;
    } else {
        // The plain classic figure: the arm rig draws its tool.
        l.hair = hex(0x4a3a2c);
        l.top = hex(0x8c7c62);
        l.top_dark = hex(0x4e4434);
        l.legs = hex(0x5a5046);
        l.boots = hex(0x34291f);
        l.trim = hex(0xb89a64);
        // Reached by any key that is not listed above, so a misspelt key gives this figure and no
        // error.
        l.head = FigureHead::BARE;
    }
    return l;
}

// `frame` runs from 0 to count - 1. The action sets body offsets and arm angles first; the joints
// are worked out once, after the switch, from what it left.
FigurePose figure_pose(const FigureLook& look, const std::string& anim, int frame, int count, double facing) {
    FigurePose p;
    p.facing = facing;
    // A cycle must not repeat its first frame at the end, while a one-shot has to reach its last
    // key. With 8 frames, frame 7 gives t = 0.875 but u = 1. A single frame gives t = 0 and u = 1,
    // the start of a cycle or the end of an action, and avoids a division by zero.
    double t = count > 1 ? static_cast<double>(frame) / count : 0.0;        // cycles
    double u = count > 1 ? static_cast<double>(frame) / (count - 1) : 1.0;  // one-shot actions
    double phi = 2 * PI * t;
    double st = look.stature;
    double stride = 0, foot_lift = 0;
    ArmKeys left, right;
    Move move = move_of(anim);
    switch (move) {
        case Move::IDLE:
            p.crouch = 0.8 * (1 - std::cos(phi)) / 2;
            left.spread = right.spread = 0.18 + 0.04 * std::sin(phi);
            break;
        case Move::WALK:
            stride = 9;
            foot_lift = 4;
            // The body is lowest at phi = 0 and PI, when the feet are furthest apart, and highest
            // as they pass each other, so it bobs twice in a cycle.
            p.crouch = 1.6 * std::abs(std::cos(phi));
            left.swing = 0.45 * std::cos(phi) + 0.1;
            right.swing = -0.45 * std::cos(phi) + 0.1;
            break;
        case Move::RUN:
            stride = 14;
            foot_lift = 8;
            p.lean = 5;
            p.crouch = 2.5 * std::abs(std::cos(phi));
            left.swing = 0.9 * std::cos(phi) + 0.3;
            right.swing = -0.9 * std::cos(phi) + 0.3;
            left.bend = right.bend = 1.4;
            break;
        case Move::DEATH:
            // Only the projection acts on the fall; the joints below are still placed as for an
            // upright body. The crouch returns to 0 by the end, so the legs are straight when the
            // figure lies.
            p.fall = smooth(u);
            p.crouch = keys(u, {0, 6, 4, 2, 0});
            left.spread = right.spread = keys(u, {0.2, 0.4, 0.5, 0.5, 0.5});
            left.swing = right.swing = keys(u, {0.1, 1.2, 1.6, 1.5, 1.4});
            break;
        case Move::JUMP:
            p.crouch = keys(u, {6, 0, 0, 3});
            // Lift raises hips, feet and upper body together, and returns to 0 on the last key so
            // that the jump ends on the ground.
            p.lift = keys(u, {0, 10, 13, 0});
            foot_lift = 0;
            left.swing = right.swing = keys(u, {-0.3, 2.4, 2.0, 0.4});
            left.spread = right.spread = 0.4;
            break;
        case Move::RECOIL:
            p.lean = keys(u, {-2, -6, -3});
            p.crouch = keys(u, {1, 3, 1});
            left.swing = right.swing = keys(u, {0.8, 1.8, 1.0});
            left.spread = right.spread = 0.7;
            left.bend = right.bend = 1.2;
            break;
        case Move::SHOOT:
            // The bow arm is held straight out at shoulder height with no bend.
            left = {PI / 2, 0.1, 0.0};
            right.swing = keys(u, {1.5, 1.55, 1.3, 1.0});
            right.spread = keys(u, {-0.1, 0.3, 0.6, 0.4});
            // This bend draws the bow. At first the right hand is as far forward as the bow hand,
            // about 25 units for stature 1; at the second key 2.4 folds the forearm back until the
            // hand is about 4 units ahead of the shoulder, and then it opens again.
            right.bend = keys(u, {0.2, 2.4, 1.2, 0.5});
            break;
        case Move::SWING_SIDE:
            right.swing = keys(u, {2.2, 1.9, 1.5, 1.2, 1.0});
            right.spread = keys(u, {1.0, 0.8, 0.1, -0.6, -0.9});
            right.bend = 0.3;
            // Added to the caller's facing, so the whole body twists with the blow, by 0.35 one
            // way and then the other.
            p.facing += keys(u, {0.35, 0.3, 0, -0.3, -0.35});
            p.lean = keys(u, {-1, 0, 3, 3, 2});
            p.weapon_turn = 0.8;
            break;
        case Move::SWING_OVERHEAD:
            right.swing = keys(u, {2.4, 3.1, 2.0, 0.9, 0.7});
            right.spread = 0.15;
            right.bend = keys(u, {0.6, 0.4, 0.1, 0.1, 0.2});
            left.swing = keys(u, {0.8, 1.6, 1.0, 0.5, 0.4});
            p.crouch = keys(u, {0, -1, 2, 6, 5});
            p.lean = keys(u, {-2, -2, 3, 6, 5});
            // The weapon's angle is swing + bend + turn. At the second key that is 3.1 + 0.4 + 1.2
            // = 4.7, straight back behind the head; at the last it is 1.2, forward and slightly
            // down.
            p.weapon_turn = keys(u, {1.3, 1.2, 0.6, 0.3, 0.3});
            // Two of the actions that share this movement glow; the plain blows stay dark.
            p.glow =
                anim == "dawn_judgment" || anim == "crimson_judgment" ? keys(u, {0.2, 0.6, 1, 0.6, 0.2}) : 0;
            break;
        case Move::SWING_RISING:
            right.swing = keys(u, {0.3, 0.9, 2.2, 2.9});
            right.spread = keys(u, {-0.4, -0.2, 0.2, 0.3});
            p.lift = keys(u, {0, 2, 5, 3});
            p.crouch = keys(u, {5, 2, 0, 0});
            p.weapon_turn = 0.6;
            break;
        case Move::CAST_ONE:
            right.swing = keys(u, {1.6, 2.7, 3.0, 2.8});
            right.bend = 0.1;
            p.glow = keys(u, {0.2, 0.8, 1, 0.6});
            break;
        case Move::CAST_OPEN:
            left.swing = right.swing = keys(u, {0.8, 1.4, 1.6, 1.6, 1.2});
            left.spread = right.spread = keys(u, {0.6, 1.1, 1.3, 1.3, 1.0});
            left.bend = right.bend = 0.2;
            p.lean = keys(u, {0, -2, -3, -2, 0});
            p.glow = keys(u, {0.2, 0.6, 1, 1, 0.5});
            // One full turn over the action. Since u reaches 1, the last frame faces the same way
            // as the first.
            if (anim == "leaf_vortex") p.facing += 2 * PI * u;
            break;
        case Move::CAST_CHEST:
            left.swing = right.swing = keys(u, {0.8, 1.2, 1.2, 1.0});
            // Negative, so both hands come inward in front of the chest.
            left.spread = right.spread = -0.55;
            left.bend = right.bend = keys(u, {1.0, 2.2, 2.3, 1.8});
            p.glow = keys(u, {0.1, 0.7, 1, 0.6});
            break;
        case Move::CAST_UP:
            left.swing = right.swing = keys(u, {1.4, 2.6, 3.0, 3.0, 2.4});
            left.spread = right.spread = 0.3;
            left.bend = right.bend = 0.1;
            p.lean = keys(u, {0, -2, -3, -3, -1});
            p.glow = keys(u, {0.3, 0.7, 1, 1, 0.6});
            break;
        case Move::CAST_FORWARD:
            right.swing = keys(u, {1.2, 1.6, 1.6, 1.4});
            right.bend = 0.5;
            left.swing = 1.0;
            left.spread = -0.5;
            left.bend = 1.9;
            p.glow = keys(u, {0.3, 0.8, 1, 0.7});
            break;
        case Move::WAR_CRY:
            left.swing = right.swing = keys(u, {1.0, 2.4, 2.5, 2.0});
            left.spread = right.spread = keys(u, {0.5, 0.9, 1.0, 0.8});
            left.bend = right.bend = 1.0;
            p.lean = keys(u, {0, -4, -5, -3});
            p.crouch = keys(u, {2, 4, 4, 2});
            p.glow = keys(u, {0, 0.7, 1, 0.5});
            break;
        case Move::KNEEL_FORGE:
            p.crouch = keys(u, {2, 9, 11, 11, 6});
            right.swing = keys(u, {1.6, 2.8, 1.0, 0.7, 1.2});
            left.swing = 0.9;
            left.bend = 0.8;
            p.lean = 4;
            p.glow = keys(u, {0, 0.3, 1, 0.8, 0.4});
            break;
        case Move::KNEEL_DEPLOY:
            p.crouch = keys(u, {3, 10, 10, 4});
            left.swing = right.swing = keys(u, {0.6, 1.0, 1.1, 0.6});
            left.bend = right.bend = 0.6;
            p.lean = keys(u, {2, 7, 7, 3});
            break;
        case Move::DASH:
            p.lean = keys(u, {4, 10, 10, 5});
            p.crouch = keys(u, {2, 5, 5, 2});
            // With a stride but no foot lift the feet slide along the ground. They follow phi, not
            // u, so they do not end quite where they began.
            stride = 10;
            left.swing = right.swing = keys(u, {-0.3, -0.9, -0.9, -0.4});
            p.glow = keys(u, {0.2, 0.8, 0.6, 0.2});
            break;
        case Move::SPIN:
            p.facing += 2 * PI * u;
            right = {PI / 2, 1.3, 0.1};
            left = {1.2, 1.0, 0.3};
            p.crouch = 2;
            p.weapon_turn = 0.2;
            break;
        case Move::SLAM:
            // Lift is back at 0 on the fourth key, the same key where the crouch is deepest and
            // the glow reaches 1, so the landing reads as the blow.
            p.lift = keys(u, {0, 9, 12, 0, 0});
            p.crouch = keys(u, {4, 0, 0, 9, 6});
            left.swing = right.swing = keys(u, {1.0, 2.9, 3.0, 0.5, 0.6});
            right.bend = 0.3;
            p.weapon_turn = keys(u, {1.0, 1.3, 1.3, 0.3, 0.4});
            p.glow = keys(u, {0, 0.3, 0.5, 1, 0.4});
            break;
        case Move::BITE:
            // No values are set, so a person given this action stands in the default pose.
            break;
    }
    // Legs: the swinging foot strikes at the start of frames 0 and count / 2.
    double hip_z = 40 * st - p.crouch + p.lift;
    double hw = 5.5 * look.girth;
    p.hip_l = {0, -hw, hip_z};
    p.hip_r = {0, hw, hip_z};
    // The feet are always half a cycle apart, one as far ahead as the other is behind.
    double fl = stride * std::cos(phi), fr = -fl;
    // The left foot is off the ground in the second half of the cycle, while cos(phi) carries it
    // from back to front, and the right foot in the first half. With a foot lift of 8, the right
    // foot is at its full height at phi = PI / 2.
    double zl = foot_lift * std::max(0.0, -std::sin(phi)), zr = foot_lift * std::max(0.0, std::sin(phi));
    p.foot_l = {fl, -hw * 0.9, zl + p.lift};
    p.foot_r = {fr, hw * 0.9, zr + p.lift};
    // Knees bend forward by what the legs lost in length.
    auto knee = [&](const P3& hip, const P3& foot) {
        // Slightly less than the standing hip height of 40 * stature, so an uncrouched leg is
        // straight.
        double len = 38 * st;
        double dx = foot.a - hip.a, dz = foot.z - hip.z;
        double d = std::sqrt(dx * dx + dz * dz);
        // For an upright leg this keeps thigh and shin at half of `len` each. A crouch of 11 at
        // stature 1 leaves d = 29, and sqrt(38 * 38 - 29 * 29) / 2 puts the knee about 12.3
        // forward. A leg stretched beyond `len` gets no bulge, which also avoids the root of a
        // negative number.
        double bulge = d < len ? std::sqrt(len * len - d * d) / 2 : 0;
        return P3{(hip.a + foot.a) / 2 + bulge, (hip.b + foot.b) / 2, (hip.z + foot.z) / 2};
    };
    p.knee_l = knee(p.hip_l, p.foot_l);
    p.knee_r = knee(p.hip_r, p.foot_r);
    double neck_z = 68 * st - p.crouch + p.lift;
    // Lean is a distance in body units, not an angle. It shifts neck, head and shoulders by
    // slightly different amounts while hips and feet stay, so the trunk tilts from the waist.
    p.neck = {p.lean, 0, neck_z};
    // The extra 2 units make room for the larger head of short figures.
    p.head = {p.lean * 1.15, 0, neck_z + 9 + (st < 1 ? 2 : 0)};
    double sw = 10.5 * look.girth;
    p.shoulder_l = {p.lean * 0.9, -sw, neck_z - 3};
    p.shoulder_r = {p.lean * 0.9, sw, neck_z - 3};
    // Must follow the switch and the shoulders, since the arm hangs from the shoulder that crouch,
    // lean and lift have already moved.
    place_arm(look, p.shoulder_l, left, -1, p.elbow_l, p.hand_l);
    place_arm(look, p.shoulder_r, right, 1, p.elbow_r, p.hand_r);
    // Continues the forearm's angle, so the weapon turns with the wrist and weapon_turn is counted
    // from the line of the forearm.
    p.weapon_dir = limb(right.swing + right.bend + p.weapon_turn, right.spread, 1);
    return p;
}

P2 FigureProjection::at(const P3& p) const {
    double c = std::cos(facing), s = std::sin(facing);
    double gx = p.a * c - p.b * s;
    double gy = p.a * s + p.b * c;
    // Ground distances toward the viewer are halved, as seen from above at a slant, and height is
    // subtracted because picture y grows downward. Facing PI / 2, a point 10 units ahead on the
    // ground lands 5 * scale below the root.
    double x = gx * scale, y = (gy * 0.5 - p.z) * scale;
    if (fall > 0) {
        // Turned about the middle of the body, so the lying figure stays inside its frame.
        double ang = fall * 1.45;
        // The turn happens in the picture after projecting, so the figure falls the same way
        // whatever its facing: at scale 1 and fall 1 the feet end about 44 left of the root and a
        // head 77 units up ends about 33 right of it.
        double mid = 44 * scale;
        double qy = y + mid;
        double rx = x * std::cos(ang) - qy * std::sin(ang);
        double ry = x * std::sin(ang) + qy * std::cos(ang);
        x = rx;
        // At fall 0 this takes off exactly the `mid` added above, so the figure starts to fall
        // without a jump. By fall 1 it is replaced by 14 units, which sets how high the lying body
        // rests above the root.
        y = ry - mid * (1 - fall) - 14 * scale * fall;
    }
    return {root.x + x, root.y + y};
}

// The distance toward the viewer before halving and scaling; greater means nearer. Height and fall
// are left out, so a raised hand or a falling body does not change the drawing order.
double FigureProjection::depth(const P3& p) const {
    return p.a * std::sin(facing) + p.b * std::cos(facing);
}
