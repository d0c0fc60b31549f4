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

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>

#include "engine/io/resource_loader.h"
#include "engine/render/atlas_texture.h"
#include "engine/render/image.h"
#include "engine/render/image_texture.h"
#include "engine/scene/sprite_frames.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

thread_local String SpriteFrames::last_error;

namespace {

// Far beyond any painted set, so a damaged file cannot make the loader read without end.
constexpr size_t MAX_SHEETS = 256;
constexpr size_t MAX_FRAMES = 65536;

bool finite_numbers(const Json& j, size_t count) {
    if (!j.is_array() || j.size() != count) return false;
    for (const Json& v : j)
        if (!v.is_number() || !std::isfinite(v.get<double>())) return false;
    return true;
}

bool read_point(const Json& j, Vector2& out) {
    if (!finite_numbers(j, 2)) return false;
    out = Vector2(j[0].get<float>(), j[1].get<float>());
    return true;
}

bool read_rect(const Json& j, Rect2& out) {
    if (!finite_numbers(j, 4)) return false;
    out = Rect2(j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>());
    return out.size.x >= 0 && out.size.y >= 0;
}

// A sheet must be a plain name in the description's folder: no folders, no way out of it.
bool plain_png_name(const String& name) {
    if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
    if (name.find('/') != String::npos || name.find('\\') != String::npos) return false;
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
}

bool read_hand(const Json& j, Dictionary& out, String& why) {
    if (!j.is_object()) {
        why = "a hand record is not an object";
        return false;
    }
    for (const char* key : {"grip", "shoulder", "elbow"}) {
        Vector2 p;
        if (!j.contains(key) || !read_point(j[key], p)) {
            why = String("a hand record lacks a point \"") + key + "\"";
            return false;
        }
        out.set(key, p);
    }
    Rect2 r;
    if (!j.contains("hand_rect") || !read_rect(j["hand_rect"], r)) {
        why = "a hand record lacks \"hand_rect\"";
        return false;
    }
    out.set("hand_rect", r);
    if (!j.contains("visible") || !j["visible"].is_boolean()) {
        why = "a hand record lacks \"visible\"";
        return false;
    }
    out.set("visible", j["visible"].get<bool>());
    return true;
}

bool read_frame(const Json& f, const std::vector<std::shared_ptr<ImageTexture>>& sheets, SpriteFrames& set,
                const StringName& anim, String& why) {
    if (!f.is_object() || !f.contains("sheet") || !f["sheet"].is_number_integer()) {
        why = "a frame names no sheet";
        return false;
    }
    int64_t sheet = f["sheet"].get<int64_t>();
    if (sheet < 0 || sheet >= static_cast<int64_t>(sheets.size())) {
        why = "a frame names a sheet that is not listed";
        return false;
    }
    const auto& tex = sheets[static_cast<size_t>(sheet)];
    Rect2 region;
    if (!f.contains("region") || !read_rect(f["region"], region) || region.size.x < 1 || region.size.y < 1 ||
        region.position.x < 0 || region.position.y < 0 ||
        region.position.x + region.size.x > tex->get_width() ||
        region.position.y + region.size.y > tex->get_height()) {
        why = "a frame's region does not lie on its sheet";
        return false;
    }
    auto frame = std::make_shared<AtlasTexture>(tex, region);
    double duration = 1.0;
    if (f.contains("duration")) {
        if (!f["duration"].is_number() || !std::isfinite(f["duration"].get<double>())) {
            why = "a frame's duration is not a number";
            return false;
        }
        duration = f["duration"].get<double>();
        frame->set_meta("duration", duration);
    }
    if (f.contains("contact"))
        frame->set_meta("contact", f["contact"].is_boolean() && f["contact"].get<bool>());
    Vector2 pivot;
    if (f.contains("pivot")) {
        if (!read_point(f["pivot"], pivot)) {
            why = "a frame's pivot is not a point";
            return false;
        }
        frame->set_meta("pivot", pivot);
    }
    if (f.contains("body_height")) {
        if (!f["body_height"].is_number() || !std::isfinite(f["body_height"].get<double>())) {
            why = "a frame's body height is not a number";
            return false;
        }
        frame->set_meta("body_height", f["body_height"].get<double>());
    }
    for (const char* hand : {"left_hand", "right_hand"}) {
        if (!f.contains(hand)) continue;
        Dictionary record;
        if (!read_hand(f[hand], record, why)) return false;
        frame->set_meta(hand, record);
    }
    set.add_frame(anim, frame, std::max(duration, SpriteFrames::MIN_DURATION));
    return true;
}

}  // namespace

std::shared_ptr<SpriteFrames> SpriteFrames::parse(const String& text, const String& folder, Error& error,
                                                  String& message) {
    error = ERR_PARSE_ERROR;
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        message = "not a JSON object";
        return nullptr;
    }
    const Json& sheet_names = doc.contains("sheets") ? doc["sheets"] : Json();
    const Json& anims = doc.contains("animations") ? doc["animations"] : Json();
    if (!sheet_names.is_array() || !anims.is_array() || sheet_names.size() > MAX_SHEETS) {
        message = "\"sheets\" and \"animations\" must be lists";
        return nullptr;
    }
    std::vector<std::shared_ptr<ImageTexture>> sheets;
    for (const Json& n : sheet_names) {
        String name = n.is_string() ? n.get<String>() : String();
        if (!plain_png_name(name)) {
            message = "a sheet is not a plain PNG name in the set's folder";
            return nullptr;
        }
        Error img_error = OK;
        std::shared_ptr<Image> img = Image::load_from_file((fs::path(folder) / name).string(), img_error);
        if (!img) {
            error = img_error == OK ? ERR_FILE_CORRUPT : img_error;
            message = "cannot read the sheet " + name;
            return nullptr;
        }
        sheets.push_back(ImageTexture::create_from_image(img));
    }
    auto set = std::make_shared<SpriteFrames>();
    set->remove_animation("default");
    size_t frames = 0;
    for (const Json& a : anims) {
        if (!a.is_object() || !a.contains("name") || !a["name"].is_string() ||
            a["name"].get<String>().empty() || !a.contains("frames") || !a["frames"].is_array()) {
            message = "an animation lacks its name or frames";
            return nullptr;
        }
        StringName name(a["name"].get<String>());
        if (set->has_animation(name)) {
            message = "the animation " + name.str() + " is listed twice";
            return nullptr;
        }
        set->add_animation(name);
        if (a.contains("speed") && a["speed"].is_number())
            set->set_animation_speed(name, a["speed"].get<double>());
        if (a.contains("loop") && a["loop"].is_boolean())
            set->set_animation_loop(name, a["loop"].get<bool>());
        for (const Json& f : a["frames"]) {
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
    auto set =
        parse(String(bytes.begin(), bytes.end()), fs::path(file).parent_path().string(), error, message);
    // The loader reports the failure once; the reason waits here for whoever asks.
    if (!set) last_error = file + ": " + message;
    return set;
}

std::shared_ptr<SpriteFrames> SpriteFrames::make_placeholder() {
    auto set = std::make_shared<SpriteFrames>();
    set->add_frame("default", ImageTexture::create_from_image(Image::make_placeholder()));
    return set;
}
