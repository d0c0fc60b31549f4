#pragma once

#include <string>
#include <vector>

// The one table of every stand-in resource the generator writes: what the game asks for (the logical path),
// which file answers it under the resource root, and the shape the file must have. The generator draws each
// row with the recipe of its family; the asset check reads the same rows back against the written files.

enum class AssetFormat { PNG, SVG, WAV, OGG, MP3, TTF };

// One recipe per family of assets; a later kind of art is a new family and its rows.
enum class AssetFamily {
    MATERIAL,        // wood, bone, stone
    CONSUMABLE,      // potions and the mushroom
    LEGACY_ICON,     // the numbered icons of the old item pack: candle, night watch, boons, skills
    BASIC_TOOL,      // the six tools that every calling can hold
    WEAPON,          // a calling's weapon of one tier
    PRESTIGE_COIN,   // the coin of a prestige step
    SKILL_SHEET,     // a calling's sheet that skill icons are cut from
    STRUCTURE_CARD,  // a blueprint's card
    FIGURE_FRAME,    // a single frame of a figure (the direwolf seen from the south-east)
    LIGHT_TEXTURE,   // the shared soft light
    SHADOW,          // the ground shadow under props
    FONT,            // a copied typeface
    SOUND_CUE,       // one variant of a sound cue
    DEATH_STING,     // the sound of a player's death
    MUSIC,           // a looping music track
    AMBIENT_LOOP,    // a seamless weather loop
};

// A skill icon cut from a sheet: the square of `side` centred on (cx, cy).
struct SheetSquare {
    std::string skill;
    int cx = 0;
    int cy = 0;
    int side = 0;
};

struct AssetEntry {
    std::string logical;  // the path the game loads
    std::string file;     // the file under the resource root that answers it
    AssetFormat format = AssetFormat::PNG;
    AssetFamily family = AssetFamily::MATERIAL;
    std::string key;  // which member of the family: an item id, a cue name, a calling, a mood
    int tier = 0;     // weapons: 1 to 7; cue variants: 0, 1, 2
    // Images: the whole picture and its grid of equal frames (1 by 1 for a single picture).
    int width = 0;
    int height = 0;
    int columns = 1;
    int rows = 1;
    std::vector<SheetSquare> squares;
    // Sounds.
    int channels = 0;
    int sample_rate = 0;
    double min_seconds = 0.0;
    double max_seconds = 0.0;
    bool loops = false;  // must join end to start without a click
};

namespace AssetTable {

inline constexpr int ICON_SIZE = 128;
// Figure frames are square; the figure scales the painted body to its on-screen height.
inline constexpr int FIGURE_FRAME_SIZE = 256;
inline constexpr int CUE_RATE = 44100;
inline constexpr int MUSIC_RATE = 22050;

// Every row, in a fixed order (the order of the contact sheet).
const std::vector<AssetEntry>& all();

// The row whose logical path is `logical`, or null.
const AssetEntry* find(const std::string& logical);

}  // namespace AssetTable
