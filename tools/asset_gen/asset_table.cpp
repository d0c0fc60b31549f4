/*
 * Lists the files the asset generator makes, one row each, with what the recipes and the tests
 * need to know about them: path, format, family, key, size, foot point, frames or length. Small
 * helpers fill in the fields that rows have in common, and the add_ functions append one group of
 * rows at a time. build() joins the groups, all() builds the table on first use and keeps it, and
 * find() looks a row up by its logical path. A row's family and key must agree with the recipe
 * that draws it.
 */
#include "tools/asset_gen/asset_table.h"

#include <algorithm>
#include <cstdio>

namespace {

// The base of the other picture helpers: a square PNG whose logical path is also its file. Callers
// with another shape pass a size of 0 and set width and height afterwards.
AssetEntry image(std::string path, AssetFamily family, std::string key, int size, int tier = 0) {
    AssetEntry s;
    // Copies the path before the next line moves it away; swapped, the logical path would be taken
    // from a moved-from string.
    s.logical = path;
    s.file = std::move(path);
    s.format = AssetFormat::PNG;
    s.family = family;
    s.key = std::move(key);
    // A number whose meaning depends on the family: a weapon's or chest's tier, a coin's step, a
    // Bloodrot frame's index, or a sound's variant.
    s.tier = tier;
    s.width = size;
    s.height = size;
    return s;
}

// A square picture at the one size shared by icons, so changing ICON_SIZE resizes all rows made
// here.
AssetEntry icon(std::string path, AssetFamily family, std::string key, int tier = 0) {
    return image(std::move(path), family, std::move(key), AssetTable::ICON_SIZE, tier);
}

// The two lengths are bounds, not a target: the tests accept a sound anywhere between them. The
// channel count must not be 0, because the tests take 0 to mean the row is no sound.
AssetEntry sound(std::string path, AssetFormat format, AssetFamily family, std::string key, int variant,
                 int channels, int rate, double min_seconds, double max_seconds, bool loops) {
    AssetEntry s;
    s.logical = path;
    s.file = std::move(path);
    s.format = format;
    s.family = family;
    s.key = std::move(key);
    // The variant travels in `tier`, which separates rows that share a key.
    s.tier = variant;
    s.channels = channels;
    s.sample_rate = rate;
    s.min_seconds = min_seconds;
    s.max_seconds = max_seconds;
    s.loops = loops;
    return s;
}

// A skill sheet is painted as large as its squares reach, with a margin, so every cut lies inside it.
AssetEntry sheet(std::string path, std::string calling, std::vector<SheetSquare> squares) {
    int w = 0;
    int h = 0;
    for (const SheetSquare& q : squares) {
        // A square is given by its centre and side, so its right edge is cx + side / 2: the
        // ranger's dash at 1215 with side 300 reaches 1365.
        w = std::max(w, q.cx + q.side / 2);
        h = std::max(h, q.cy + q.side / 2);
    }
    AssetEntry s = image(std::move(path), AssetFamily::SKILL_SHEET, std::move(calling), 0);
    // Adds 40 px, then rounds up to a multiple of 64 by whole-number division. The ranger's
    // squares reach 1365 by 933, so 1405 becomes 1408 and 973 becomes 1024.
    s.width = (w + 40 + 63) / 64 * 64;
    s.height = (h + 40 + 63) / 64 * 64;
    s.squares = std::move(squares);
    return s;
}

// For most rows here the short name serves twice, as the file's name and as the recipe's key, so
// renaming one renames both.
void add_items(std::vector<AssetEntry>& t) {
    for (const char* m : {"wood", "bone", "stone"})
        t.push_back(icon(std::string("assets/items/materials/") + m + ".png", AssetFamily::MATERIAL, m));
    for (const char* c : {"speed_potion", "stoneskin_potion", "mending_potion", "fury_potion", "mushroom"})
        t.push_back(icon(std::string("assets/items/consumables/") + c + ".png", AssetFamily::CONSUMABLE, c));
    // The old pack's numbered icons: the candle, the night-watch item (also every boon's fallback), the
    // spike bomb and miracle skills, and the boons that name a bare file.
    for (const char* l :
         {"item_0801", "item_0681", "item_0633", "item_0639", "tool_034", "item_0621", "item_0741",
          "item_0713", "item_0620", "item_0601", "item_0617", "item_0702", "item_0410", "item_0683"})
        t.push_back(icon(std::string("assets/items/legacy/") + l + ".png", AssetFamily::LEGACY_ICON, l));
    // File name first, key second. The two can differ in wording, as "Swords_grey_sword" is keyed
    // "grey_stone_sword", so neither can be worked out from the other.
    const char* tools[][2] = {{"Axes_wood_axe", "wood_axe"},
                              {"Swords_wood_sword", "wood_sword"},
                              {"Swords_grey_sword", "grey_stone_sword"},
                              {"Axes_brown_axe", "brown_stone_axe"},
                              {"Spears_spear", "wooden_spear"},
                              {"Axes_wrench", "wrench"}};
    for (const auto& tool : tools)
        t.push_back(
            icon(std::string("assets/items/weapons/") + tool[0] + ".png", AssetFamily::BASIC_TOOL, tool[1]));
    // Six callings by seven tiers give 42 rows. Tiers count from 1 and appear in the file name, as
    // in ranger_1.png.
    for (const char* calling : {"ranger", "engineer", "cleric", "berserker", "wild_knight", "sword_slinger"})
        for (int tier = 1; tier <= 7; ++tier)
            t.push_back(
                icon("assets/items/weapons/" + std::string(calling) + "_" + std::to_string(tier) + ".png",
                     AssetFamily::WEAPON, calling, tier));
    // Coin numbers of the seven prestige steps.
    int step = 0;
    // The order of this list sets the steps, counted from 0: coin 6 gets step 0 and coin 130 step
    // 6. The coin's number is both its file name and its key.
    for (int coin : {6, 32, 46, 63, 93, 111, 130})
        t.push_back(icon("assets/ui/prestige/" + std::to_string(coin) + ".png", AssetFamily::PRESTIGE_COIN,
                         std::to_string(coin), step++));
}

// Each square is a skill's name, its centre x and y, and its side. The sheet's size follows from
// the squares, so moving or enlarging one can change the size of the whole picture.
void add_skill_sheets(std::vector<AssetEntry>& t) {
    t.push_back(sheet("assets/ranger-reskin/Art/Dark_Fantasy/Woodland_Ranger_character_actions.png", "ranger",
                      {{"dash", 1215, 350, 300},
                       {"leaf_vortex", 767, 350, 300},
                       {"bow", 490, 760, 300},
                       {"thorn_snare", 655, 868, 130}}));
    // Two engineer sheets share one key; their squares and paths are what tell them apart.
    t.push_back(sheet("assets/engineer/Art/Dwarven_Hammer_Engineer_skills_part_2.png", "engineer",
                      {{"defensive_forge", 735, 1050, 300}}));
    t.push_back(sheet("assets/engineer/Art/Dwarven_Hammer_Engineer_skills_part_1.png", "engineer",
                      {{"turret_volley", 633, 750, 270}, {"hammer_smash", 1323, 750, 270}}));
    t.push_back(sheet("assets/cleric/Art/Golden_Cross_Novice_Priestess_skills.png", "cleric",
                      {{"prayer_of_mending", 1323, 750, 270},
                       {"holy_wave", 633, 750, 270},
                       {"holy_fire", 291, 750, 270},
                       {"sanctified_ground", 975, 750, 270}}));
    // The outermost squares reach 1465 by 905, so this sheet becomes 1536 by 960.
    t.push_back(sheet("assets/berzerker/Art/Battle_Axemaiden_skills.png", "berserker",
                      {{"war_cry", 1340, 780, 250},
                       {"whirling_axe", 985, 780, 250},
                       {"earth_shatter", 630, 780, 250},
                       {"blood_rush", 290, 780, 250}}));
    // The wild knight's skills also come from two sheets under one key, and the folder names do
    // not mention the calling.
    t.push_back(sheet("assets/holywolf/Art/Dark_Fantasy/Ivory_Direwolf_character_actions.png", "wild_knight",
                      {{"wild_shape", 230, 1000, 300}}));
    t.push_back(sheet("assets/paladin/Art/Female_Paladin_skills.png", "wild_knight",
                      {{"holy_light", 1340, 765, 280},
                       {"dawn_judgment", 640, 765, 280},
                       {"divine_charge", 290, 765, 280}}));
    t.push_back(sheet("assets/Orlisk/Art/Young_Swordswoman_character_actions.png", "sword_slinger",
                      {{"bold_strike", 245, 1010, 270},
                       {"steel_whirl", 985, 655, 270},
                       {"final_verdict", 985, 1010, 270},
                       {"iron_courage", 615, 655, 270}}));
}

void add_world_art(std::vector<AssetEntry>& t) {
    // The fence has three rows, this card and the two parts below, each with its own key within
    // the same family.
    t.push_back(icon("assets/generated/pixel/fence_icon.png", AssetFamily::STRUCTURE_CARD, "fence"));
    // The fence's own pixel parts: a thin post standing on its bottom centre, and a plank texture that the
    // rails and the fallen planks stretch.
    AssetEntry post =
        image("assets/generated/pixel/fence_post.png", AssetFamily::STRUCTURE_CARD, "fence_post", 0);
    // Replaces the zero size passed to image(), which can only make squares.
    post.width = 8;
    post.height = 24;
    t.push_back(post);
    AssetEntry rail =
        image("assets/generated/pixel/fence_rail.png", AssetFamily::STRUCTURE_CARD, "fence_rail", 0);
    rail.width = 16;
    rail.height = 4;
    t.push_back(rail);
    for (const char* s : {"bear_trap", "caltrops", "tar_pot", "night_watch"})
        t.push_back(
            icon(std::string("assets/items/structures/") + s + ".png", AssetFamily::STRUCTURE_CARD, s));
    t.push_back(image("assets/holywolf/Rotations/Ivory_Direwolf/south-east.png", AssetFamily::FIGURE_FRAME,
                      "direwolf", AssetTable::FIGURE_FRAME_SIZE));
    // The light texture is asked for without an extension; the loader finds it as a PNG.
    AssetEntry light = image("assets/lighting/soft_light", AssetFamily::LIGHT_TEXTURE, "soft_light", 256);
    // Only `file` gains the extension. A lookup with find() must use the bare logical path.
    light.file = light.logical + ".png";
    t.push_back(light);
    AssetEntry shadow = image("assets/sprites/environment/shadow.svg", AssetFamily::SHADOW, "shadow", 0);
    // Must be set, since the generator chooses by format first and its PNG painter has no case for
    // the SHADOW family.
    shadow.format = AssetFormat::SVG;
    shadow.width = 100;
    shadow.height = 40;
    t.push_back(shadow);
    for (const char* tile : {"01_balanced", "02_more-earth"}) {
        // The key drops the three leading characters of the name, so "01_balanced" is keyed
        // "balanced". A new tile needs a prefix of the same length.
        std::string name = tile;
        AssetEntry ground = image("assets/forest-kit/tiles/forest_tile_" + name + ".png",
                                  AssetFamily::GROUND_TILE, name.substr(3), AssetTable::GROUND_TILE_SIZE);
        // A tile lies flat: its middle stands for it.
        ground.pivot_x = ground.pivot_y = AssetTable::GROUND_TILE_SIZE / 2;
        t.push_back(ground);
    }
    // The skull scattered over the forest floor: 112 px across, its foot at (64, 116).
    t.push_back(image("assets/environment/skull.png", AssetFamily::PROP, "skull", 128));
    // The camp's fire pit, stones round crossed logs: 100 px across, its foot at (64, 104), where the
    // flames stand.
    t.push_back(image("assets/environment/campfire.png", AssetFamily::PROP, "campfire", 128));
    // The engineer's placed turret from above, turned by the game about (64, 83.2), its barrel along
    // -0.95 rad: the game draws 0.88 of its width 64 px wide.
    t.push_back(image("assets/turret.png", AssetFamily::PROP, "turret", 128));
    // Eight frames of 128 x 128 in one row, each with its flames rising from (64, 104).
    AssetEntry flames =
        image("assets/generated/pixel/campfire_flames.png", AssetFamily::FLAME_SHEET, "campfire", 128);
    // Set before the width, which is worked out from it: 8 frames of 128 px make a strip 1024 px
    // wide, while the height stays 128.
    flames.columns = 8;
    flames.width = 128 * flames.columns;
    t.push_back(flames);
    // The name is also the key, and the generator looks for the installed typeface under that same
    // name.
    for (const char* f : {"Lato-Regular", "Lato-Bold"}) {
        AssetEntry font = image(std::string("assets/fonts/") + f + ".ttf", AssetFamily::FONT, f, 0);
        // Replaces the PNG format from image(), so the file is copied and not painted.
        font.format = AssetFormat::TTF;
        font.width = font.height = 0;
        t.push_back(font);
    }
}

// Starts as a square as wide as the picture, then takes its real height.
AssetEntry sized(std::string path, AssetFamily family, std::string key, int width, int height, int tier = 0) {
    AssetEntry s = image(std::move(path), family, std::move(key), width, tier);
    s.height = height;
    return s;
}

// A picture of the forest kit, with the pixel that stands on the ground for its catalogue.
AssetEntry footed(AssetEntry e, int foot_x, int foot_y) {
    // Works on its own copy of the row and hands it back, so it can wrap another helper's call
    // inside push_back. The point is in the picture's own pixels, counted from the top left.
    e.pivot_x = foot_x;
    e.pivot_y = foot_y;
    return e;
}

// Fixes the family for the harvest pictures. The tier matters to the chests, which share one key
// and one size and run from 0 to 6.
AssetEntry harvest(std::string path, std::string key, int width, int height, int tier = 0) {
    return sized(std::move(path), AssetFamily::HARVEST_PROP, std::move(key), width, height, tier);
}

void add_harvest_props(std::vector<AssetEntry>& t) {
    // The smaller rock spans 70 px with its foot at (38, 48), the larger 64 px with its foot at (35, 49).
    t.push_back(footed(harvest("assets/forest-kit/objects/rock/rock_002.png", "rock_002", 76, 56), 38, 48));
    // The foot is not simply the middle of the bottom edge: at 35 it is centred across the 70 px,
    // but at 49 it lies several rows above the bottom of the 56.
    t.push_back(footed(harvest("assets/forest-kit/objects/rock/rock_003.png", "rock_003", 70, 56), 35, 49));
    // Chests span 112 px standing on (64, 116), told apart by the colour of their tier.
    for (int tier = 0; tier <= 6; ++tier)
        t.push_back(
            harvest("assets/items/chests/tier_" + std::to_string(tier) + ".png", "chest", 128, 128, tier));
    // The backpack spans 112 px standing on (64, 120).
    t.push_back(harvest("assets/items/equipment/backpack.png", "backpack", 128, 128));
    // The quest's torn journal page spans 112 px standing on (64, 118).
    t.push_back(harvest("assets/items/quests/page.png", "page", 128, 128));
    // The grave cross spans 840 px standing on (770, 1400).
    t.push_back(harvest("assets/cross.png", "cross", 1540, 1440));
}

void add_forest_art(std::vector<AssetEntry>& t) {
    // Trees at the world's own scale, each standing on its foot point: the pine on (110, 284) of 220 by
    // 300, the oaks on (120, 266) of 240 by 280.
    t.push_back(sized("assets/generated/trees/pine.png", AssetFamily::FOREST_PROP, "pine", 220, 300));
    // Both oaks share a size, so only the key and the path tell them apart.
    for (const char* oak : {"oak", "green_oak"})
        t.push_back(sized(std::string("assets/generated/trees/") + oak + ".png", AssetFamily::FOREST_PROP,
                          oak, 240, 280));
    // A stack of three logs 48 px across, resting on (32, 40).
    t.push_back(sized("assets/generated/trees/logs.png", AssetFamily::FOREST_PROP, "logs", 64, 48));
    // The twine bush: 37 px across, standing on (18, 34).
    t.push_back(
        footed(sized("assets/forest-kit/objects/bush/bush_004.png", AssetFamily::FOREST_PROP, "bush", 40, 38),
               18, 34));
    // The small pixel-art details dressing the ground between the trees, each on its foot.
    struct Detail {
        // The path below the objects folder without its extension. It is the key as well, so the
        // key includes the folder, as in "fern-grass/fern_001".
        const char* file;
        // The foot counts from 0, so it must stay below the width and height.
        int width, height, foot_x, foot_y;
    };
    // Plants and mushrooms stand on their last row: the fern is 22 px high and its foot is on row
    // 21. The branches lie down, their foot one row higher than the last, row 8 of a picture 10 px
    // high.
    const Detail details[] = {
        {"fern-grass/fern_001", 24, 22, 12, 21},  {"fern-grass/grass_001", 20, 14, 10, 13},
        {"fern-grass/grass_002", 16, 12, 8, 11},  {"mushroom/mushroom_001", 12, 12, 6, 11},
        {"mushroom/mushroom_002", 16, 14, 8, 13}, {"branch/branch_001", 32, 10, 16, 8},
        {"branch/branch_002", 26, 12, 13, 10}};
    for (const Detail& d : details)
        t.push_back(footed(sized(std::string("assets/forest-kit/objects/") + d.file + ".png",
                                 AssetFamily::KIT_DETAIL, d.file, d.width, d.height),
                           d.foot_x, d.foot_y));
    // The kit's catalogue, written from the rows above, so pictures and catalogue never drift apart.
    AssetEntry catalog = image("assets/forest-kit/catalog.json", AssetFamily::KIT_CATALOG, "catalog", 0);
    // Sends the row to the catalogue's text writer. Left as PNG it would reach the painter, which
    // has no recipe for this family.
    catalog.format = AssetFormat::JSON;
    catalog.width = catalog.height = 0;
    t.push_back(catalog);
    // The abandoned cabin, its walls and lean-to spanning 850 px and its front on (980, 1100).
    t.push_back(sized("assets/cabin.png", AssetFamily::FOREST_PROP, "cabin", 1600, 1150));
}

// Cues are listed as one name with several files, then flattened into one row per file. The death
// sting, the rain and the music follow with length limits of their own.
void add_sounds(std::vector<AssetEntry>& t) {
    struct Cue {
        // The cue's name becomes the key of each of its files.
        const char* name;
        std::vector<const char*> files;
    };
    // Go by the cue name, not by the file's: "heal" is written to a file called Tape 1-1.wav. The
    // order within a list matters too, because a file's position becomes its variant number.
    const std::vector<Cue> cues = {
        {"whoosh_heavy", {"Miscellaneous/Cloth Foley 6.wav", "Miscellaneous/Cloth Handle 1-5.wav"}},
        {"whoosh_light", {"Combat and Hunting/Arrow Shot 1-1.wav", "Combat and Hunting/Arrow Shot 1-4.wav"}},
        {"chop", {"Crafting/Wood Chop 1-1.wav", "Crafting/Wood Chop 1-3.wav", "Crafting/Wood Chop 1-9.wav"}},
        {"flesh",
         {"Combat and Hunting/Stab 1-1.wav", "Combat and Hunting/Stab 1-6.wav",
          "Combat and Hunting/Stab 5-1.wav"}},
        {"spider_death",
         {"Combat and Hunting/Blood & Gore 2-1.wav", "Combat and Hunting/Blood & Gore 2-4.wav"}},
        {"spider_hiss", {"Environment/Sizzle 1-1.wav", "Environment/Sizzle 1-4.wav"}},
        {"spider_bite", {"Combat and Hunting/Bone 1-2.wav", "Combat and Hunting/Bone 1-5.wav"}},
        {"deflect", {"Crafting/Blacksmithing 4-2.wav", "Crafting/Blacksmithing 1-1.wav"}},
        {"tree_creak", {"Environment/Tree Rustling 1-1.wav", "Environment/Tree Rustling 1-4.wav"}},
        {"tree_fall", {"Environment/Tree Falling 1-1.wav", "Environment/Tree Falling 1-2.wav"}},
        {"logs_settle",
         {"Environment/Wood Handle 1-1.wav", "Environment/Wood Handle 1-4.wav",
          "Environment/Wood Move 1-1.wav"}},
        {"equip", {"Objects and Items/Bag 1-3.wav", "Objects and Items/Bag 1-6.wav"}},
        {"experience", {"Interface/Build Interface 7-1.wav"}},
        {"hammer",
         {"Crafting/Nail Wood 1-1.wav", "Crafting/Nail Wood 1-3.wav", "Crafting/Nail Wood 1-5.wav"}},
        {"trap_snap", {"Combat and Hunting/Trap 2-1.wav", "Combat and Hunting/Trap 2-3.wav"}},
        {"trap_reset", {"Combat and Hunting/Trap 1-1.wav", "Combat and Hunting/Trap 1-4.wav"}},
        {"splinter", {"Environment/Wood 13-1.wav", "Environment/Wood 13-4.wav"}},
        {"scrap_pickup", {"Miscellaneous/Metallic Gear 6-01.wav", "Miscellaneous/Metallic Gear 6-03.wav"}},
        {"click", {"Interface/UI Simple 4-1.wav", "Interface/UI Simple 4-3.wav"}},
        {"deny", {"Interface/UI Simple 7-4.wav"}},
        {"mine", {"Crafting/Mining 1-1.wav", "Crafting/Mining 1-6.wav"}},
        {"rock_break", {"Environment/Rock Large Debris 1-1.wav", "Environment/Rock Large Debris 1-4.wav"}},
        {"stone_pickup", {"Environment/Rock Small Debris 1-1.wav", "Environment/Rock Small Debris 3-01.wav"}},
        {"foliage", {"Environment/Foliage Foley 1-1.wav", "Environment/Foliage Foley 1-5.wav"}},
        {"heal", {"Objects and Items/Tape 1-1.wav"}},
        {"fire_burst", {"Environment/Fire Burst 1-1.wav", "Environment/Fire Burst 1-4.wav"}},
        {"page", {"Objects and Items/Book Page 1-1.wav", "Objects and Items/Book Page 1-4.wav"}},
        {"bell", {"Miscellaneous/Glass 2-1.wav", "Miscellaneous/Glass 1-1.wav"}},
        {"glitch",
         {"Miscellaneous/Electricity 2-1.wav", "Miscellaneous/Electricity 2-4.wav",
          "Miscellaneous/Electricity 2-6.wav"}},
        {"glitch_tick", {"Miscellaneous/Electric Spark 1-1.wav", "Miscellaneous/Electric Spark 1-3.wav"}},
        {"unlock", {"Objects and Items/Coin Bag 1-4.wav", "Objects and Items/Coins 2-2.wav"}},
    };
    for (const Cue& cue : cues) {
        // Starts again for each cue, so the three "chop" files get variants 0, 1 and 2 and a cue
        // with one file gets 0.
        int variant = 0;
        for (const char* f : cue.files)
            t.push_back(sound(std::string("assets/audio/survival-sounds/") + f, AssetFormat::WAV,
                              AssetFamily::SOUND_CUE, cue.name, variant++, 1, AssetTable::CUE_RATE, 0.1, 1.5,
                              false));
    }
    // One channel like the cues, but in a family of its own, with up to 3 seconds allowed instead
    // of 1.5.
    t.push_back(sound("assets/audio/combat/entity-death.mp3", AssetFormat::MP3, AssetFamily::DEATH_STING,
                      "entity_death", 0, 1, AssetTable::CUE_RATE, 0.5, 3.0, false));
    // The one looping sound outside the music: mono, at the cues' sample rate and between 4 and 20
    // seconds long.
    t.push_back(sound("assets/audio/survival-sounds/Environment/Rain Moderate Loop 2.wav", AssetFormat::WAV,
                      AssetFamily::AMBIENT_LOOP, "rain", 0, 1, AssetTable::CUE_RATE, 4.0, 20.0, true));
    // Folder first, then the name that is both key and file stem: "In Camp" with "camp" gives In
    // Camp/camp_loop.ogg. Music has two channels and its own sample rate.
    const char* music[][2] = {{"Exploring", "forest"},
                              {"In Camp", "camp"},
                              {"Nightmare", "nightmare"},
                              {"Entity", "entity"},
                              {"Game Over", "game_over"}};
    for (const auto& m : music)
        t.push_back(sound(std::string("assets/audio/music/") + m[0] + "/" + m[1] + "_loop.ogg",
                          AssetFormat::OGG, AssetFamily::MUSIC, m[1], 0, 2, AssetTable::MUSIC_RATE, 30.0,
                          90.0, true));
}

// Describes one figure's whole set of animations. The number of views decides the rest: 5 selects
// the classic frame size and pivot, and other counts take the common ones. `extra` lists the
// actions beyond the six that the sets start with.
AssetEntry figure_set(const std::string& key, int views, std::vector<FigureAnimation> extra) {
    bool classic = views == 5;
    AssetEntry s = image("assets/generated/" + key + "/frames", AssetFamily::FIGURE_SET, key, 0);
    s.format = AssetFormat::FRAMES;
    // The game asks for the set without an extension, while the file written is JSON.
    s.file = s.logical + ".json";
    // The size of a single frame, not of a sheet; the tests compare it with each frame cut from
    // the set.
    s.width = classic ? AssetTable::CLASSIC_WIDTH : AssetTable::FIGURE_SET_WIDTH;
    s.height = classic ? AssetTable::CLASSIC_HEIGHT : AssetTable::FIGURE_SET_HEIGHT;
    // Outside the classic set the figure stands in the middle of the frame, 12 px above its bottom
    // edge. This reads the width and height, so it has to come after them.
    s.pivot_x = classic ? AssetTable::CLASSIC_PIVOT_X : s.width / 2;
    s.pivot_y = classic ? AssetTable::CLASSIC_PIVOT_Y : s.height - 12;
    // Columns hold the number of views here, and the tests recognise the classic set by finding 5.
    s.columns = views;
    // Entries with just a name and a frame count take the struct's default for looping; a third
    // value overrides it.
    s.animations = {{"idle", 4}, {"walk", 6}, {"run", 6}, {"death", 5}, {"jump", 4}, {"recoil", 3}};
    s.animations.insert(s.animations.end(), extra.begin(), extra.end());
    return s;
}

void add_figures(std::vector<AssetEntry>& t) {
    // Every calling can hold a bow, so every calling's set can shoot.
    t.push_back(figure_set("ranger", 8, {{"shoot", 4}, {"wind_dash", 4}, {"leaf_vortex", 5}}));
    // Names in these lists become animation names once a view is added, as in "hammer_smash_east",
    // so a renamed action changes what the set answers to.
    t.push_back(figure_set(
        "engineer", 8, {{"shoot", 4}, {"hammer_smash", 5}, {"defensive_forge", 5}, {"deploy_turret", 4}}));
    t.push_back(
        figure_set("cleric", 8,
                   {{"shoot", 4}, {"raised_hand_cast", 4}, {"open_arms_prayer", 5}, {"hands_to_chest", 4}}));
    t.push_back(figure_set("berserker", 8,
                           {{"shoot", 4},
                            {"attack_swing", 5},
                            {"war_cry", 4},
                            {"whirling_axe", 6},
                            {"earth_shatter", 5},
                            {"crimson_judgment", 5}}));
    t.push_back(figure_set("wild_knight", 8,
                           {{"shoot", 4}, {"oath_slash", 5}, {"holy_light", 5}, {"dawn_judgment", 5}}));
    t.push_back(figure_set("sword_slinger", 8,
                           {{"shoot", 4},
                            {"downward_sword_slash", 5},
                            {"rising_sword_slash", 4},
                            {"spell_chant", 4},
                            {"overhead_slash", 5}}));
    // Keeps the six common actions and adds its bite, seven in all.
    t.push_back(figure_set("wild_wolf", 8, {{"bite", 4}}));
    // The Alchemist idles in a loop; each of her other actions plays once and ends.
    AssetEntry alchemist = figure_set("alchemist", 8, {});
    // Replaces the common list instead of adding to it, so this set has no walk, run, death, jump
    // or recoil.
    alchemist.animations = {{"idle", 4},
                            {"curious_head_tilt", 4, false},
                            {"hat_adjustment", 4, false},
                            {"idle_variant", 4, false},
                            {"potion_sniff", 4, false},
                            {"potion_swirl", 5, false},
                            {"excited_discovery", 5, false}};
    t.push_back(alchemist);
    // The stray dog only stands and walks.
    AssetEntry stray = figure_set("wolf", 8, {});
    // Also a replacement, which leaves two of the six common actions.
    stray.animations = {{"idle", 4}, {"walk", 6}};
    t.push_back(stray);
    // The only set with 5 views, and so the only one with the classic size and pivot. With it the
    // table holds ten sets, the number the tests expect.
    t.push_back(figure_set("ovrek", 5, {{"shoot", 4}, {"attack_swing", 5}}));
    AssetEntry underlay =
        image("assets/generated/ovrek/underlay.png", AssetFamily::FIGURE_UNDERLAY, "ovrek", 0);
    // Room for five classic frames side by side, one for each view, and two such rows, all in one
    // picture.
    underlay.width = AssetTable::CLASSIC_WIDTH * 5;
    underlay.height = AssetTable::CLASSIC_HEIGHT * 2;
    underlay.columns = 5;
    t.push_back(underlay);
    // The calling screen's standing pictures, painted from the same figures.
    const char* portraits[][2] = {
        {"ranger", "assets/ranger-reskin/Rotations/Woodland_Ranger/south-east.png"},
        {"engineer", "assets/engineer/Rotations/Dwarven_Hammer_Engineer hand clean/south-east.png"},
        {"cleric", "assets/cleric/Rotations/south-east.png"},
        {"berserker", "assets/berzerker/Rotations/Battle_Axemaiden/south-east.png"},
        {"wild_knight", "assets/paladin/Rotations/Female_Paladin_Sword/south-east.png"},
        {"sword_slinger", "assets/Orlisk/Rotations/Young_Swordswoman_Idle/south-east.png"}};
    // Key first and path second in this list, the reverse of the tools' list above.
    for (const auto& p : portraits)
        t.push_back(image(p[1], AssetFamily::FIGURE_PORTRAIT, p[0], AssetTable::FIGURE_FRAME_SIZE));
    // The hall's cards: each sheet as large as its region reaches, the figure standing inside the region.
    struct Card {
        const char* calling;
        const char* path;
        // The region's top left corner and its size, in the sheet's pixels.
        int x, y, w, h;
    };
    const Card cards[] = {
        {"ranger",
         "assets/ranger-reskin/Art/Dark_Fantasy/Woodland_Ranger__Mood_Cards_8_Scenes_Dark_Fantasy_v1.png",
         394, 10, 358, 432},
        {"engineer", "assets/engineer/Art/Dwarven_Hammer_Engineer__Mood_Cards_8_Scenes_v3.png", 782, 16, 358,
         420},
        {"cleric",
         "assets/cleric/Art/A_centered_full-body_chibi_pixel-art_young_golden__Mood_Cards_8_Scenes_v1.png",
         12, 12, 362, 434},
        {"berserker", "assets/berzerker/Art/Battle_Axemaiden__Mood_Cards_8_Scenes_v2.png", 396, 52, 358, 446},
        {"wild_knight", "assets/paladin/Art/Female_Paladin__Mood_Cards_8_Scenes_v1.png", 14, 522, 358, 432},
        {"sword_slinger", "assets/Orlisk/Art/Young_Swordswoman__Mood_Cards_8_Scenes_Dark_Fantasy_v1.png", 394,
         8, 358, 432},
    };
    for (const Card& c : cards) {
        AssetEntry e = image(c.path, AssetFamily::CALLING_CARD, c.calling, 0);
        // The sheet ends exactly where the region does, with no margin: the ranger's is 394 + 358
        // = 752 wide and 10 + 432 = 442 high.
        e.width = c.x + c.w;
        e.height = c.y + c.h;
        // The order is x, y, width, height.
        e.region[0] = c.x;
        e.region[1] = c.y;
        e.region[2] = c.w;
        e.region[3] = c.h;
        t.push_back(e);
    }
}

// Every colour a breed or variant wears, with each action's sheet.
void add_spiders(std::vector<AssetEntry>& t) {
    // Each action's frame count sets how many rows its sheet has. Five colours by five actions
    // make 25 sheets, and the spider tests ask for these names with this exact spelling.
    const FigureAnimation actions[] = {{"Walk", 6}, {"Idle", 7}, {"Attack", 7}, {"GetHit", 7}, {"Die", 9}};
    for (const char* colour : {"purple", "green", "red", "black", "grey"})
        for (const FigureAnimation& action : actions) {
            AssetEntry s = image("assets/spiders/" + std::string(colour) + "/" + action.name + ".png",
                                 AssetFamily::SPIDER_SHEET, colour, 0);
            s.columns = AssetTable::SPIDER_COLUMNS;
            // Rounds up, so that a partly filled last row still gets its space. If a row held four
            // cells, nine frames would need (9 + 3) / 4 = 3 rows.
            s.rows = (action.frames + s.columns - 1) / s.columns;
            // Width and height rest on the columns and rows set just above, so those must come
            // first.
            s.width = AssetTable::SPIDER_CELL * s.columns;
            s.height = AssetTable::SPIDER_CELL * s.rows;
            // Exactly one animation to a sheet; the spider tests insist on that and file the
            // frames under its name.
            s.animations = {action};
            t.push_back(s);
        }
}

// The Entity: every state in the eight views, one picture per frame.
void add_bloodrot(std::vector<AssetEntry>& t) {
    // 26 frames over the three states, in eight views, make 208 rows, each a file of its own.
    const FigureAnimation states[] = {{"Idle", 9}, {"Walk", 8}, {"Roar", 9}};
    // These names become folders and half of the key, so they must match what asks for the files.
    const char* views[] = {"east", "south-east", "south", "south-west",
                           "west", "north-west", "north", "north-east"};
    for (const FigureAnimation& state : states)
        for (const char* view : views)
            for (int f = 0; f < state.frames; ++f) {
                char file[32];
                // Counts from 0 and pads to two digits, as in frame_08.png, so that files sort in
                // playing order. The name fits well inside the 32 bytes.
                std::snprintf(file, sizeof file, "frame_%02d.png", f);
                // The key joins state and view, like "Walk/south-east", and the frame number goes
                // into `tier`; it takes both to tell one picture from another.
                AssetEntry s = image("assets/bloodrot/" + state.name + "/" + view + "/" + file,
                                     AssetFamily::BLOODROT_FRAME, state.name + "/" + view,
                                     AssetTable::BLOODROT_FRAME_SIZE, f);
                // One foot point for all frames and views, so the figure need not shift as the
                // picture changes.
                s.pivot_x = AssetTable::BLOODROT_FOOT_X;
                s.pivot_y = AssetTable::BLOODROT_FOOT_Y;
                t.push_back(s);
            }
}

void add_quest_art(std::vector<AssetEntry>& t) {
    // Squares of 128: the totem stands on (64, 100) spanning 77 px, the research on (64, 118) spanning
    // 110, the flask on (64, 116) spanning 96, both ruins on (64, 116) spanning 112.
    const char* pictures[][2] = {{"assets/items/legacy/item_0812.png", "totem"},
                                 {"assets/items/quests/research.png", "research"},
                                 {"assets/items/legacy/item_0605.png", "flask"},
                                 {"assets/environment/alchemist_74.png", "ruin_wall"},
                                 {"assets/environment/alchemist_11.png", "ruin_pillar"}};
    // Path first, key second. These take the common icon size, so the foot points given above hold
    // only while that is 128.
    for (const auto& picture : pictures) t.push_back(icon(picture[0], AssetFamily::QUEST_ART, picture[1]));
    // The dog house is the fourth 64 px square of its sheet, standing on (32, 59) of it.
    t.push_back(sized("assets/doghouse.png", AssetFamily::QUEST_ART, "dog_house", 192, 64));
}

// The order of these calls is the order of the rows, and so the order in which anything walking
// the table meets them.
std::vector<AssetEntry> build() {
    std::vector<AssetEntry> t;
    add_items(t);
    add_skill_sheets(t);
    add_world_art(t);
    add_harvest_props(t);
    add_quest_art(t);
    add_forest_art(t);
    add_figures(t);
    add_spiders(t);
    add_bloodrot(t);
    add_sounds(t);
    return t;
}

}  // namespace

namespace AssetTable {

const std::vector<AssetEntry>& all() {
    // Built on the first call and never changed afterwards, so references and pointers to its rows
    // stay valid while the program runs. Being local, it is also ready for callers that run before
    // main().
    static const std::vector<AssetEntry> table = build();
    return table;
}

const AssetEntry* find(const std::string& logical) {
    // Goes through the rows in order and wants the exact logical path, without the resource root;
    // if two rows shared a path, the first would win.
    for (const AssetEntry& s : all())
        if (s.logical == logical) return &s;
    // Callers must check for null: "assets/lighting/soft_light.png" finds nothing, because that
    // row's logical path has no extension.
    return nullptr;
}

}  // namespace AssetTable
