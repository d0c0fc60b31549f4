/*
 * Looks up, in the classic frames, where a painted arm lies and which sheet those frames are cut
 * from. Arm points travel as metadata on each frame's texture, and from_dictionary turns them into
 * a record, filling absent keys with zero values and a hidden hand.
 */
#include "game/actors/player_hands.h"

#include "engine/io/resource_loader.h"
#include "engine/render/atlas_texture.h"
#include "engine/render/image_texture.h"
#include "game/actors/player_animation.h"

std::shared_ptr<SpriteFrames> PlayerHands::frames() {
    return ResourceLoader::load<SpriteFrames>(PlayerAnimation::CLASSIC_FRAMES);
}

// Adding 8 after the first remainder folds negative octants too: -3 becomes 5 and counts as
// swapped, as does 11, which becomes 3.
bool PlayerHands::swapped(int octant) {
    int o = ((octant % 8) + 8) % 8;
    return o >= 3 && o <= 5;
}

PlayerHands::HandRecord PlayerHands::from_dictionary(const Dictionary& d) {
    HandRecord r;
    r.grip = d.get("grip", Vector2()).to_vector2();
    r.shoulder = d.get("shoulder", Vector2()).to_vector2();
    r.elbow = d.get("elbow", Vector2()).to_vector2();
    r.hand_rect = d.get("hand_rect", Rect2()).to_rect2();
    r.visible = d.get("visible", false).to_bool();
    return r;
}

PlayerHands::HandRecord PlayerHands::pose(const StringName& animation, int frame, bool carrier) {
    std::shared_ptr<SpriteFrames> set = frames();
    if (frame < 0 || frame >= set->get_frame_count(animation)) return HandRecord();
    std::shared_ptr<Texture2D> tex = set->get_frame_texture(animation, frame);
    Variant record = tex ? tex->get_meta(carrier ? "left_hand" : "right_hand") : Variant();
    if (record.get_type() != Variant::DICTIONARY) return HandRecord();
    return from_dictionary(record.to_dictionary());
}

std::shared_ptr<Texture2D> PlayerHands::clean_sheet_texture(const StringName& animation) {
    std::shared_ptr<SpriteFrames> set = frames();
    if (set->get_frame_count(animation) == 0) return nullptr;
    // Only a frame cut from an atlas has a sheet; a standalone texture gives null.
    auto atlas = std::dynamic_pointer_cast<AtlasTexture>(set->get_frame_texture(animation, 0));
    return atlas ? atlas->get_atlas() : nullptr;
}

std::shared_ptr<Image> PlayerHands::clean_sheet(const StringName& animation) {
    // Casting a null texture gives null again, so one test covers both failures.
    auto sheet = std::dynamic_pointer_cast<ImageTexture>(clean_sheet_texture(animation));
    return sheet ? sheet->get_image() : nullptr;
}
