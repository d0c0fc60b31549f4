#pragma once

#include <string>

#include "tools/asset_gen/palette.h"

// The figures are paper dolls over a small skeleton: joints in the figure's own space (forward, right,
// up, in units where a standing body is 88 tall) turned to a view and laid on the picture with the ground
// foreshortened, so one pose paints all eight views and every joint's place in the frame is known exactly
// (the classic set's hand records are those joints).

// What the figure carries in its working hand.
// FLASK: a potion flask in the hand and two more hanging from the belt.
enum class FigureWeapon { NONE, BOW, HAMMER, BOOK, AXE, LONGSWORD, SWORD, FLASK };
// WIDE_HAT: a tall pointed hat with a broad brim, in the cape colour.
enum class FigureHead { HOOD, HELM_BEARD, VEIL, WILD_HAIR, PLUMED_HELM, PONYTAIL, BARE, WIDE_HAT };

// A calling's look: silhouette, colours and weapon.
struct FigureLook {
    Rgb skin, hair, top, top_dark, legs, boots, cape, trim, glow;
    FigureHead head = FigureHead::BARE;
    FigureWeapon weapon = FigureWeapon::NONE;
    bool has_cape = false;
    bool robe = false;       // a long robe hides the legs
    bool shield = false;     // a shield on the off arm
    bool bare_arms = false;  // sleeves in skin colour
    bool quiver = false;
    double stature = 1.0;  // height of hips and shoulders relative to the standard body
    double girth = 1.0;    // width of the body
};

// The look of a calling ("ranger", ..., "ovrek" for the plain classic figure).
FigureLook figure_look(const std::string& key);

struct P3 {
    double a = 0, b = 0, z = 0;  // forward, right, up
};
struct P2 {
    double x = 0, y = 0;
};

// One frame's pose: the joints in figure space and the picture placement.
struct FigurePose {
    double facing = 0;         // radians, 0 east, clockwise with y down
    double lean = 0;           // forward lean of the torso in units at the neck
    double crouch = 0;         // units the hips sink
    double lift = 0;           // units the whole body rises (a hop)
    double fall = 0;           // 0 standing .. 1 lying on the ground
    double glow = 0;           // 0..1, the calling's magic around the hands
    double weapon_turn = 2.0;  // the blade's angle past the forearm, radians
    P3 hip_l, hip_r, foot_l, foot_r, knee_l, knee_r;
    P3 shoulder_l, shoulder_r, elbow_l, elbow_r, hand_l, hand_r;
    P3 neck, head;
    P3 weapon_dir;  // unit direction of the held blade or haft from the working hand
};

// The pose of frame `frame` of `count` of an animation (by name), facing `facing`.
FigurePose figure_pose(const FigureLook& look, const std::string& anim, int frame, int count, double facing);

// Lays figure-space points on the picture: feet at `root`, `scale` pixels per unit.
struct FigureProjection {
    P2 root;
    double scale = 1.0;
    double facing = 0;
    double fall = 0;  // the fallen figure turns about its feet toward the picture's right

    P2 at(const P3& p) const;
    // Nearer the viewer is larger (drawn later).
    double depth(const P3& p) const;
};
