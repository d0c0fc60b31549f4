/*
 * Turns one row of the asset table into one file under the resource root. generate() makes the
 * folder and chooses a writer by the row's format; pictures then choose their recipe by family,
 * and the audio formats fall through to a choice between music and cues. Errors travel back as
 * text, with an empty string for success. Pictures and plain bytes are first written to a ".part"
 * file beside the target and then renamed over it.
 */
#include "tools/asset_gen/asset_generator.h"

#include <cairo.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "tools/asset_gen/audio_writer.h"
#include "tools/asset_gen/bloodrot_art.h"
#include "tools/asset_gen/cue_recipes.h"
#include "tools/asset_gen/figure_art.h"
#include "tools/asset_gen/forest_art.h"
#include "tools/asset_gen/ground_art.h"
#include "tools/asset_gen/harvest_art.h"
#include "tools/asset_gen/quest_art.h"
#include "tools/asset_gen/item_art.h"
#include "tools/asset_gen/music_recipes.h"
#include "tools/asset_gen/painter.h"
#include "tools/asset_gen/skill_art.h"
#include "tools/asset_gen/spider_art.h"
#include "tools/asset_gen/weapon_art.h"
#include "tools/asset_gen/world_art.h"

namespace fs = std::filesystem;

namespace {

// Paints on an in-memory surface of the row's size, which cairo starts fully transparent. The
// family picks the recipe, so a new picture family needs a case here or it ends in the error
// below. The target's folder must already exist.
std::string paint_png(const AssetEntry& entry, const std::string& path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, entry.width, entry.height);
    cairo_t* cr = cairo_create(surface);
    Painter p(cr);
    switch (entry.family) {
        case AssetFamily::MATERIAL:
            ItemArt::paint_material(p, entry);
            break;
        case AssetFamily::CONSUMABLE:
            ItemArt::paint_consumable(p, entry);
            break;
        case AssetFamily::LEGACY_ICON:
            ItemArt::paint_legacy(p, entry);
            break;
        case AssetFamily::BASIC_TOOL:
            WeaponArt::paint_tool(p, entry);
            break;
        case AssetFamily::WEAPON:
            WeaponArt::paint_weapon(p, entry);
            break;
        case AssetFamily::PRESTIGE_COIN:
            WorldArt::paint_coin(p, entry);
            break;
        case AssetFamily::SKILL_SHEET:
            SkillArt::paint_sheet(p, entry);
            break;
        case AssetFamily::STRUCTURE_CARD:
            WorldArt::paint_structure(p, entry);
            break;
        case AssetFamily::FIGURE_FRAME:
            WorldArt::paint_direwolf(p, entry);
            break;
        case AssetFamily::FIGURE_PORTRAIT:
            FigureArt::paint_portrait(p, entry);
            break;
        case AssetFamily::CALLING_CARD:
            FigureArt::paint_card(p, entry);
            break;
        case AssetFamily::FIGURE_UNDERLAY:
            FigureArt::paint_underlay(p, entry);
            break;
        case AssetFamily::PROP:
            WorldArt::paint_prop(p, entry);
            break;
        case AssetFamily::QUEST_ART:
            QuestArt::paint(p, entry);
            break;
        case AssetFamily::HARVEST_PROP:
            HarvestArt::paint(p, entry);
            break;
        case AssetFamily::FOREST_PROP:
            ForestArt::paint(p, entry);
            break;
        case AssetFamily::KIT_DETAIL:
            ForestArt::paint_detail(p, entry);
            break;
        case AssetFamily::SPIDER_SHEET:
            SpiderArt::paint_sheet(p, entry);
            break;
        case AssetFamily::FLAME_SHEET:
            // The flames, the soft light and the ground tiles take the surface itself instead of
            // the Painter.
            WorldArt::paint_flames(surface, entry);
            break;
        case AssetFamily::BLOODROT_FRAME:
            BloodrotArt::paint_frame(p, entry);
            break;
        case AssetFamily::LIGHT_TEXTURE:
            WorldArt::paint_soft_light(surface);
            break;
        case AssetFamily::GROUND_TILE:
            GroundArt::paint_tile(surface, entry);
            break;
        default:
            // Nothing owns the two cairo handles, so this early return has to release both.
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
            return "no picture recipe for " + entry.logical;
    }
    // The surface outlives its context because it holds its own reference, but `p` was built on
    // `cr` and must not be used from here on.
    cairo_destroy(cr);
    // A sibling of the target stays on the same file system, which a plain rename needs.
    std::string tmp = path + ".part";
    cairo_status_t status = cairo_surface_write_to_png(surface, tmp.c_str());
    // Released before the status is looked at, so the failing path frees it too.
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) return "cannot write " + path + ": " + cairo_status_to_string(status);
    // With an error code the rename reports failure as a value instead of throwing.
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return ec ? "cannot write " + path + ": " + ec.message() : "";
}

std::string copy_font(const AssetEntry& entry, const AssetGenerator::Options& options,
                      const std::string& path) {
    // The key is the typeface's file name, so "Lato-Bold" is read from Lato-Bold.ttf in the fonts
    // folder.
    std::string from = options.fonts_dir + "/" + entry.key + ".ttf";
    std::ifstream in(from, std::ios::binary);
    if (!in) return "cannot read the typeface " + from + " (install fonts-lato)";
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return AssetGenerator::write_file(path, bytes.str());
}

}  // namespace

std::string AssetGenerator::write_file(const std::string& path, const std::string& bytes) {
    std::string tmp = path + ".part";
    {
        // The inner block closes the stream before the rename below gives the file its final name.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot write " + path;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Opening can succeed and writing still fail, on a full disk for instance, so the stream
        // is tested again.
        if (!out) return "cannot write " + path;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    return ec ? "cannot write " + path + ": " + ec.message() : "";
}

std::string AssetGenerator::generate(const AssetEntry& entry, const Options& options) {
    std::string path = options.root + "/" + entry.file;
    std::error_code ec;
    // A folder that already exists is no error, which is why `ec` is tested and not the returned
    // bool.
    fs::create_directories(fs::path(path).parent_path(), ec);
    if (ec) return "cannot make the folder for " + path + ": " + ec.message();
    // Each case returns; WAV, MP3 and OGG rows leave through the default.
    switch (entry.format) {
        case AssetFormat::PNG:
            return paint_png(entry, path);
        case AssetFormat::SVG:
            return write_file(path, WorldArt::shadow_svg(entry));
        case AssetFormat::TTF:
            return copy_font(entry, options, path);
        case AssetFormat::FRAMES:
            return FigureArt::write_set(entry, path);
        case AssetFormat::JSON:
            return write_file(path, ForestArt::catalog());
        default:
            break;
    }
    // Chosen by family, not format: the cues, the death sting and the rain all go to CueRecipes,
    // whichever file type they are written as.
    if (entry.family == AssetFamily::MUSIC)
        return AudioWriter::write(entry, MusicRecipes::render(entry), path);
    return AudioWriter::write(entry, CueRecipes::render(entry).samples(), path);
}
