#pragma once

#include <string>
#include <vector>

// The one table of every stand-in resource the generator writes: what the game asks for (the logical path),
// which file answers it under the resource root, and the shape the file must have. The generator draws each
// row with the recipe of its family; the asset check reads the same rows back against the written files.

// FRAMES: a frame set, a JSON description (the file) with its sheet pictures beside it.
enum class AssetFormat { PNG, SVG, WAV, OGG, MP3, TTF, FRAMES, JSON };

// One recipe per family of assets; a later kind of art is a new family and its rows.
enum class AssetFamily {
    MATERIAL,         // wood, bone, stone
    CONSUMABLE,       // potions and the mushroom
    LEGACY_ICON,      // the numbered icons of the old item pack: candle, night watch, boons, skills
    BASIC_TOOL,       // the six tools that every calling can hold
    WEAPON,           // a calling's weapon of one tier
    PRESTIGE_COIN,    // the coin of a prestige step
    SKILL_SHEET,      // a calling's sheet that skill icons are cut from
    STRUCTURE_CARD,   // a blueprint's card
    FIGURE_FRAME,     // a single frame of a figure (the direwolf seen from the south-east)
    FIGURE_SET,       // a figure's whole frame set: a calling's, the direwolf's, or the classic five-view set
    FIGURE_PORTRAIT,  // a calling's standing picture facing south-east, from its own figure
    CALLING_CARD,     // a calling's mood-card sheet: its figure in a dark scene inside the hall's region
    FIGURE_UNDERLAY,  // the classic figure's body without a tool arm: a column per view, a row per arm
    SPIDER_SHEET,     // one action of a spider colour, its frames in a grid of cells
    BLOODROT_FRAME,   // one frame of the Entity: key its state and view ("Walk/east"), tier the frame
    LIGHT_TEXTURE,    // the shared soft light
    SHADOW,           // the ground shadow under props
    GROUND_TILE,      // a forest floor picture that repeats without a seam
    PROP,             // a picture of a prop of the world, standing on its foot point
    HARVEST_PROP,     // a boulder, a chest of one tier (its tier), the backpack, the journal page or the cross
    FOREST_PROP,      // a tree, the logs, the bush or the cabin, each on its own foot point
    KIT_DETAIL,       // a small pixel-art fern, tuft of grass, mushroom or branch of the forest kit
    KIT_CATALOG,      // the forest kit's catalogue of its pictures, their sizes and feet
    FLAME_SHEET,      // the camp fire's pixel flames, frames side by side
    QUEST_ART,        // the totem, the research, the tincture's flask, the ruins and the dog house's sheet
    FONT,             // a copied typeface
    SOUND_CUE,        // one variant of a sound cue
    DEATH_STING,      // the sound of a player's death
    MUSIC,            // a looping music track
    AMBIENT_LOOP,     // a seamless weather loop
};

// A skill icon cut from a sheet: the square of `side` centred on (cx, cy).
struct SheetSquare {
    std::string skill;
    int cx = 0;
    int cy = 0;
    int side = 0;
};

// One animation of a frame set, painted in every view of the set.
struct FigureAnimation {
    std::string name;
    int frames = 0;
    bool loops = true;  // an action that plays once ends on its last frame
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
    // Calling cards: the region of the sheet that the hall shows (x, y, width, height).
    int region[4] = {0, 0, 0, 0};
    // Frame sets: width and height are one frame's, columns the number of views (8, or 5 for the classic
    // set), pivot the frame point on the figure's feet. Pictures of the forest kit: pivot their foot, the
    // pixel that stands on the ground, which the kit's catalogue lists. A picture grid with one animation
    // holds that many frames, left to right then down, and leaves the cells after them empty.
    std::vector<FigureAnimation> animations;
    int pivot_x = 0;
    int pivot_y = 0;
    // Sounds.
    int channels = 0;
    int sample_rate = 0;
    double min_seconds = 0.0;
    double max_seconds = 0.0;
    bool loops = false;  // must join end to start without a click
};

namespace AssetTable {

inline constexpr int ICON_SIZE = 128;
// The forest floor's tiles; the terrain repeats them across the valley.
inline constexpr int GROUND_TILE_SIZE = 512;
// Figure frames are square; the figure scales the painted body to its on-screen height.
inline constexpr int FIGURE_FRAME_SIZE = 256;
// Frames of the callings' sets; the classic set is painted larger, its pivot fixed by the arm rig.
inline constexpr int FIGURE_SET_WIDTH = 128;
inline constexpr int FIGURE_SET_HEIGHT = 144;
inline constexpr int CLASSIC_WIDTH = 336;
inline constexpr int CLASSIC_HEIGHT = 384;
inline constexpr int CLASSIC_PIVOT_X = 168;
inline constexpr int CLASSIC_PIVOT_Y = 344;
// Spider sheets: square cells, three to a row.
inline constexpr int SPIDER_CELL = 256;
inline constexpr int SPIDER_COLUMNS = 3;
// The Entity's frames: one size and foot point for every state and view.
inline constexpr int BLOODROT_FRAME_SIZE = 112;
inline constexpr int BLOODROT_FOOT_X = 56;
inline constexpr int BLOODROT_FOOT_Y = 96;
inline constexpr int CUE_RATE = 44100;
inline constexpr int MUSIC_RATE = 22050;

// Every row, in a fixed order (the order of the contact sheet).
const std::vector<AssetEntry>& all();

// The row whose logical path is `logical`, or null.
const AssetEntry* find(const std::string& logical);

}  // namespace AssetTable
