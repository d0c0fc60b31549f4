// The frame set file: a JSON description and the sheet pictures beside it.
//
//   {
//     "sheets": ["walk.png", ...],          plain file names in the description's own folder
//     "animations": [
//       {"name": "walk_east", "speed": 5, "loop": true,
//        "frames": [
//          {"sheet": 0, "region": [x, y, w, h], "duration": 1.0, "contact": true,
//           "pivot": [x, y], "body_height": 80,
//           "left_hand": {"grip": [x, y], "shoulder": [x, y], "elbow": [x, y],
//                         "hand_rect": [x, y, w, h], "visible": true},
//           "right_hand": {...}}]}]
//   }
//
// Only "sheet" and "region" are required of a frame; the rest become the frame texture's metadata
// (points as Vector2, rectangles as Rect2, hand records as dictionaries of those).

#include <cmath>
#include <filesystem>

#include "engine/io/json.h"
#include "engine/io/resource_loader.h"
#include "engine/render/atlas_texture.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/sprite_frames.h"

namespace fs = std::filesystem;

// Each thread has its own copy, and a successful load does not clear it. It is meaningful only
// right after load_from_file returned null on the same thread.
thread_local String SpriteFrames::last_error;

namespace {

// Far beyond any painted set, so a damaged file cannot make the loader read without end.
constexpr size_t MAX_SHEETS = 256;
// Counted over all animations of a file together, not for each one.
constexpr size_t MAX_FRAMES = 65536;

// A record's field, or nullptr when it has none.
const Variant* field(const Dictionary& record, const char* key) {
    return record.find(Variant(key));
}

// Accepts null, so callers can pass the result of field() straight in and an absent field fails
// like one of the wrong type.
bool finite_number(const Variant* v) {
    return v && v->is_num() && std::isfinite(v->to_float());
}

// The length must match exactly: a point with three numbers is refused rather than cut short. This
// is what lets read_point and read_rect index the list without further checks.
bool finite_numbers(const Variant* v, int64_t count) {
    const Array* list = v ? v->get_if<Array>() : nullptr;
    if (!list || list->size() != count) return false;
    for (const Variant& item : *list)
        if (!finite_number(&item)) return false;
    return true;
}

float number(const Variant& v) {
    return static_cast<float>(v.to_float());
}

bool read_point(const Variant* v, Vector2& out) {
    if (!finite_numbers(v, 2)) return false;
    const Array& p = *v->get_if<Array>();
    out = Vector2(number(p[0]), number(p[1]));
    return true;
}

bool read_rect(const Variant* v, Rect2& out) {
    if (!finite_numbers(v, 4)) return false;
    const Array& r = *v->get_if<Array>();
    out = Rect2(number(r[0]), number(r[1]), number(r[2]), number(r[3]));
    // A zero width or height passes here, and read_frame asks for at least 1 itself. The output
    // has already been written when a negative size is refused, so callers must not use it after
    // false.
    return out.size.x >= 0 && out.size.y >= 0;
}

bool is_flag(const Variant* v) {
    return v && v->get_type() == Variant::BOOL;
}

// A sheet must be a plain name in the description's folder: no folders, no way out of it.
bool plain_png_name(const String& name) {
    if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
    if (name.find('/') != String::npos || name.find('\\') != String::npos) return false;
    // The length test refuses a bare ".png", and the comparison is case-sensitive, so "walk.PNG"
    // is refused too.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
}

// Fills the record field by field and stops at the first fault with the reason in why, so after
// false the record may be half filled. Unlike the optional fields of a frame, each field of a hand
// is required.
bool read_hand(const Variant& v, Dictionary& out, String& why) {
    const Dictionary* hand = v.get_if<Dictionary>();
    if (!hand) {
        why = "a hand record is not an object";
        return false;
    }
    for (const char* key : {"grip", "shoulder", "elbow"}) {
        Vector2 p;
        if (!read_point(field(*hand, key), p)) {
            why = String("a hand record lacks a point \"") + key + "\"";
            return false;
        }
        out.set(key, p);
    }
    Rect2 r;
    if (!read_rect(field(*hand, "hand_rect"), r)) {
        why = "a hand record lacks \"hand_rect\"";
        return false;
    }
    out.set("hand_rect", r);
    const Variant* visible = field(*hand, "visible");
    if (!is_flag(visible)) {
        why = "a hand record lacks \"visible\"";
        return false;
    }
    out.set("visible", visible->to_bool());
    return true;
}

// Checks one frame record and adds it to the set as the very last step, so a refused frame leaves
// the set's frames as they were. Each failing path puts its reason in why, which parse prefixes
// with the animation's name.
bool read_frame(const Variant& v, const std::vector<std::shared_ptr<ImageTexture>>& sheets, SpriteFrames& set,
                const StringName& anim, String& why) {
    const Dictionary* f = v.get_if<Dictionary>();
    const Variant* sheet_field = f ? field(*f, "sheet") : nullptr;
    if (!sheet_field || sheet_field->get_type() != Variant::INT) {
        why = "a frame names no sheet";
        return false;
    }
    // Compared at 64 bits before narrowing, so a huge index cannot wrap round into a valid one.
    int64_t sheet = sheet_field->to_int();
    if (sheet < 0 || sheet >= static_cast<int64_t>(sheets.size())) {
        why = "a frame names a sheet that is not listed";
        return false;
    }
    const auto& tex = sheets[static_cast<size_t>(sheet)];
    Rect2 region;
    // read_rect comes first because the other tests use the region it fills. The far edge may
    // touch the sheet's edge: on a sheet 64 wide, x 32 with width 32 fits, while x 33 does not.
    if (!read_rect(field(*f, "region"), region) || region.size.x < 1 || region.size.y < 1 ||
        region.position.x < 0 || region.position.y < 0 ||
        region.position.x + region.size.x > tex->get_width() ||
        region.position.y + region.size.y > tex->get_height()) {
        why = "a frame's region does not lie on its sheet";
        return false;
    }
    auto frame = std::make_shared<AtlasTexture>(tex, region);
    double duration = 1.0;
    if (const Variant* d = field(*f, "duration")) {
        if (!finite_number(d)) {
            why = "a frame's duration is not a number";
            return false;
        }
        duration = d->to_float();
        // The metadata keeps the number as written, while the set gets it raised to MIN_DURATION:
        // a duration of 0 is stored as 0 here and as 0.01 in the set. With no duration field there
        // is no such metadata, and the set gets 1.0.
        frame->set_meta("duration", duration);
    }
    // A contact that is not a boolean is stored as false instead of failing the file, unlike a
    // malformed pivot or body height.
    if (const Variant* contact = field(*f, "contact"))
        frame->set_meta("contact", is_flag(contact) && contact->to_bool());
    Vector2 pivot;
    if (const Variant* p = field(*f, "pivot")) {
        if (!read_point(p, pivot)) {
            why = "a frame's pivot is not a point";
            return false;
        }
        frame->set_meta("pivot", pivot);
    }
    if (const Variant* height = field(*f, "body_height")) {
        if (!finite_number(height)) {
            why = "a frame's body height is not a number";
            return false;
        }
        frame->set_meta("body_height", height->to_float());
    }
    for (const char* hand : {"left_hand", "right_hand"}) {
        const Variant* h = field(*f, hand);
        // Either hand may be left out, but one that is present must be complete or the whole frame
        // is refused.
        if (!h) continue;
        Dictionary record;
        if (!read_hand(*h, record, why)) return false;
        frame->set_meta(hand, record);
    }
    set.add_frame(anim, frame, std::max(duration, SpriteFrames::MIN_DURATION));
    return true;
}

}  // namespace

// Builds the set in a fixed order: the JSON, then the sheets, then the animations whose frames
// refer to those sheets by index. The first fault abandons everything and returns null with a
// reason in message, so a caller never receives a partly filled set.
std::shared_ptr<SpriteFrames> SpriteFrames::parse(const String& text, const String& folder, Error& error,
                                                  String& message) {
    // Assumed from the start, so the early returns below need to set only the message; a sheet
    // that cannot be read replaces it with its own error.
    error = ERR_PARSE_ERROR;
    Variant parsed;
    const Dictionary* doc = Json::parse(text, parsed) == OK ? parsed.get_if<Dictionary>() : nullptr;
    if (!doc) {
        message = "not a JSON object";
        return nullptr;
    }
    const Variant* sheets_field = field(*doc, "sheets");
    const Variant* anims_field = field(*doc, "animations");
    const Array* sheet_names = sheets_field ? sheets_field->get_if<Array>() : nullptr;
    const Array* anims = anims_field ? anims_field->get_if<Array>() : nullptr;
    if (!sheet_names || !anims || static_cast<size_t>(sheet_names->size()) > MAX_SHEETS) {
        message = "\"sheets\" and \"animations\" must be lists";
        return nullptr;
    }
    // Filled in list order with no gaps, since a frame's "sheet" number is an index into it.
    // Listed sheets are loaded even if no frame uses them.
    std::vector<std::shared_ptr<ImageTexture>> sheets;
    for (const Variant& n : *sheet_names) {
        const String* text_name = n.get_if<String>();
        String name = text_name ? *text_name : String();
        if (!plain_png_name(name)) {
            message = "a sheet is not a plain PNG name in the set's folder";
            return nullptr;
        }
        Error img_error = OK;
        std::shared_ptr<Image> img = Image::load_from_file((fs::path(folder) / name).string(), img_error);
        if (!img) {
            // An image that fails without giving an error code must still not leave OK beside a
            // null result.
            error = img_error == OK ? ERR_FILE_CORRUPT : img_error;
            message = "cannot read the sheet " + name;
            return nullptr;
        }
        sheets.push_back(ImageTexture::create_from_image(img));
    }
    auto set = std::make_shared<SpriteFrames>();
    // The constructor adds "default". Left in place, it would appear in sets that never listed it,
    // and a file's own "default" would be rejected below as a duplicate.
    set->remove_animation("default");
    size_t frames = 0;
    for (const Variant& entry : *anims) {
        const Dictionary* a = entry.get_if<Dictionary>();
        const Variant* name_field = a ? field(*a, "name") : nullptr;
        const Variant* frames_field = a ? field(*a, "frames") : nullptr;
        const String* anim_name = name_field ? name_field->get_if<String>() : nullptr;
        const Array* anim_frames = frames_field ? frames_field->get_if<Array>() : nullptr;
        if (!anim_name || anim_name->empty() || !anim_frames) {
            message = "an animation lacks its name or frames";
            return nullptr;
        }
        StringName name(*anim_name);
        // add_animation ignores a known name silently, so without this test the frames of both
        // entries would run together in one animation.
        if (set->has_animation(name)) {
            message = "the animation " + name.str() + " is listed twice";
            return nullptr;
        }
        set->add_animation(name);
        // Speed and loop are optional, and a value of the wrong type is passed over, leaving
        // DEFAULT_SPEED and looping on. A negative speed becomes 0 in set_animation_speed.
        if (const Variant* speed = field(*a, "speed"); speed && speed->is_num())
            set->set_animation_speed(name, speed->to_float());
        if (const Variant* loop = field(*a, "loop"); is_flag(loop))
            set->set_animation_loop(name, loop->to_bool());
        for (const Variant& f : *anim_frames) {
            // Counts before reading, so frame 65536 is still accepted and the next one fails the
            // file.
            if (++frames > MAX_FRAMES) {
                message = "too many frames";
                return nullptr;
            }
            String why;
            if (!read_frame(f, sheets, *set, name, why)) {
                message = name.str() + ": " + why;
                return nullptr;
            }
        }
    }
    error = OK;
    return set;
}

std::shared_ptr<SpriteFrames> SpriteFrames::load_from_file(const String& file, Error& error) {
    std::vector<uint8_t> bytes;
    error = ResourceLoader::read_file(file, bytes);
    if (error != OK) {
        last_error = "cannot read " + file;
        return nullptr;
    }
    String message;
    // Sheets are looked up beside the description: for "art/walk.json" the folder is "art". From
    // here parse owns error and overwrites the OK left by reading the file.
    auto set =
        parse(String(bytes.begin(), bytes.end()), fs::path(file).parent_path().string(), error, message);
    // The loader reports the failure once; the reason waits here for whoever asks.
    if (!set) last_error = file + ": " + message;
    return set;
}

std::shared_ptr<SpriteFrames> SpriteFrames::make_placeholder() {
    auto set = std::make_shared<SpriteFrames>();
    // The constructor has already made "default", so this frame joins it with the default duration
    // of 1.0.
    set->add_frame("default", ImageTexture::create_from_image(Image::make_placeholder()));
    return set;
}
