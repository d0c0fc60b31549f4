#pragma once

#include <memory>
#include <optional>

#include "engine/core/rect2.h"
#include "engine/core/vector2.h"
#include "engine/render/texture2d.h"

class Node2D;
class Sprite2D;

// Sprites of the world's props from art drawn at any size: the object in a picture gets the width it
// should have in the world and stands with its foot on the prop's origin, so y-sorting by origin puts
// things in front of and behind one another where their feet meet the ground.
class PropArt {
public:
    PropArt() = delete;

    // The light mask the props' pictures are drawn on; the flames light it as well as the ground's.
    static constexpr int LIGHT_MASK = 2;

    static constexpr const char* SHADOW_PATH = "assets/sprites/environment/shadow.svg";
    // The soft ground shadow shared by every prop, a picture 100 pixels wide.
    static std::shared_ptr<Texture2D> SHADOW();

    // The picture scaled by width / span (a span of the picture becomes `width` in the world) with the
    // picture's point `foot` on the sprite's origin.
    static Sprite2D* sprite(std::shared_ptr<Texture2D> texture, float width, float span, Vector2 foot);
    // The same rule on a sprite made elsewhere (one with a behaviour of its own, such as a fading crown);
    // answers that sprite.
    static Sprite2D* dress(Sprite2D* s, std::shared_ptr<Texture2D> texture, float width, float span,
                           Vector2 foot);
    // The ground shadow `width` pixels wide, centred on the origin.
    static Sprite2D* shadow(float width, float alpha = 0.7f);
    // A lying thing's glint, "Glint": the soft additive dot in `tint`, still unseen until it sparkles.
    static Sprite2D* glint(Color tint);
    // One sparkle of a lying thing's glint: at a random point of `area`, from scale `from` it flares to
    // `peak` and to the alpha `bright` in 0.08 s, then fades out over 0.35 s, shrinking to `settle` when
    // given. The glint keeps its own tint.
    static void sparkle(Sprite2D* glint, Rect2 area, float from, float peak,
                        std::optional<float> settle = std::nullopt, float bright_alpha = 0.9f);
    // A glint's wait between sparkles, counted down by `delta`: when it runs out it is drawn again from
    // `low` to `high` seconds and the answer is that the glint sparkles now.
    static bool glint_due(double& wait, double delta, double low, double high);
    // One frame of a struck prop's shake: `remaining` runs down by `delta`, and while it lasts `part` jumps
    // about its rest point, up to `reach` px to either side (0.4 of that up and down) scaled by what is
    // left of `full`; then it rests again. Answers whether the shake goes on.
    static bool shake(Node2D* part, double& remaining, double delta, double reach, double full);
};
