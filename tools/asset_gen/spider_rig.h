#pragma once

#include <array>
#include <string>

// The spider is posed in its own space (forward, toward the viewer, up; sheet pixels, the ground under its
// middle at the origin) and laid on the cell seen from the side and a little above, facing right. Each
// action is a short list of key poses, so every frame's eyes and feet are known exactly.
namespace SpiderRig {

// The points of a cell the game places the picture by.
inline constexpr double FEET_X = 135.0;
inline constexpr double FEET_Y = 172.0;
inline constexpr double EYES_X = 165.0;
inline constexpr double EYES_Y = 135.0;
// Tip to tip along the ground, the width the game scales the picture by.
inline constexpr double BODY_WIDTH = 150.0;

struct P3 {
    double a = 0, b = 0, z = 0;  // forward, toward the viewer, up
};
struct P2 {
    double x = 0, y = 0;
};

// From spider space to the cell: the ground is seen foreshortened, so the near legs stand lower.
P2 project(const P3& p);

// Legs are numbered front to back; near ones face the viewer.
inline constexpr int LEGS_A_SIDE = 4;

struct Leg {
    P3 root, knee, tip;
    bool near = false;
};

struct Pose {
    // The body's reference points, after the action moved and tilted it.
    P3 head;     // middle of the front body part
    P3 abdomen;  // middle of the rear body part
    P3 eyes;
    double pitch = 0.0;                     // radians the body is tipped, front up
    double breath = 1.0;                    // the abdomen's scale
    double squash = 0.0;                    // 0..1, flattened by a blow or the fall
    double fangs = 0.0;                     // 0 closed .. 1 spread to bite
    double palps = 0.0;                     // -1..1, the feelers' sway
    double squint = 0.0;                    // 0 open .. 1 shut
    double eye_light = 1.0;                 // 1 bright .. 0 dead
    std::array<Leg, 2 * LEGS_A_SIDE> legs;  // far legs first, so they paint behind the body
};

// The pose of frame `frame` of `count` of the action named `action` ("Walk", "Idle", "Attack", "GetHit",
// "Die"); an unknown action stands idle.
Pose pose(const std::string& action, int frame, int count);

}  // namespace SpiderRig
