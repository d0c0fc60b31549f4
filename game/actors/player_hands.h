#pragma once

#include <memory>

#include "engine/core/rect2.h"
#include "engine/core/string_name.h"
#include "engine/core/vector2.h"
#include "engine/render/image.h"
#include "engine/scene/sprite_frames.h"

// Reads the painted arms of the classic frame set for the weapon's arm rig: where each frame's hands,
// elbows and shoulders lie, and the clean sheet an animation's frames are cut from. It always reads the
// classic set, whatever a figure shows. Never instantiated.
class PlayerHands {
public:
    PlayerHands() = delete;

    // One painted arm of a frame, in the frame's own pixels (origin at its top-left corner).
    struct HandRecord {
        Vector2 grip;
        Vector2 shoulder;
        Vector2 elbow;
        Rect2 hand_rect;
        bool visible = false;
    };

    // The classic set, loaded once and shared.
    static std::shared_ptr<SpriteFrames> frames();

    // Octants 3, 4 and 5 (the westward views) show the figure's hands exchanged.
    static bool swapped(int octant);
    // The left hand of that frame when `carrier` is set, else the right; an empty record when the frame
    // or its record is missing.
    static HandRecord pose(const StringName& animation, int frame, bool carrier);
    static HandRecord corrected_pose(const StringName& animation, int frame, bool right) {
        return pose(animation, frame, right);
    }
    static Vector2 grip(const HandRecord& record) { return record.grip; }
    // The sheet on which the first frame of the animation lies; null when the set lacks it.
    static std::shared_ptr<Image> clean_sheet(const StringName& animation);
    // The same sheet as the texture it is drawn from, for the rig's bones and the arm shader.
    static std::shared_ptr<Texture2D> clean_sheet_texture(const StringName& animation);

    // The record as the frame set file stores it (a dictionary of points, a rectangle and a flag).
    static HandRecord from_dictionary(const Dictionary& d);
};
