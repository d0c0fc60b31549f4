// The constant tables of the calling catalogue, written row by row as the game's data.
#include "game/items/items.h"
#include "game/items/player_class.h"

namespace {

using SkillIcon = PlayerClass::SkillIcon;

// Four of the ranger's icons are cut from this sheet; Rain of Arrows uses a picture of its own.
// The sheet names are plain pointers to literals, set before any code runs, so the tables below
// can read them while they are being built.
const char* const RANGER_SHEET =
    "assets/ranger-reskin/Art/Dark_Fantasy/Woodland_Ranger_character_actions.png";
// Supplies Deploy Turret and Hammer Smash. The two engineer sheets are separate pictures, so a
// centre measured on one means nothing on the other.
const char* const ENGINEER_SHEET_1 = "assets/engineer/Art/Dwarven_Hammer_Engineer_skills_part_1.png";
// Supplies Defensive Forge alone. The engineer's other two skills, Spike Bomb and Forgefire, show
// whole images.
const char* const ENGINEER_SHEET_2 = "assets/engineer/Art/Dwarven_Hammer_Engineer_skills_part_2.png";
// Its four cuts share one row: centre height 750 and side 270, with the centres at 291, 633, 975
// and 1323 across.
const char* const CLERIC_SHEET = "assets/cleric/Art/Golden_Cross_Novice_Priestess_skills.png";
// Also one row of four, at centre height 780 with a side of 250. The smaller side means the
// numbers of another sheet cannot be reused here.
const char* const BERSERKER_SHEET = "assets/berzerker/Art/Battle_Axemaiden_skills.png";
// Used for Wild Shape alone. The wild knight's icons come from two sheets, this one for the wolf
// and the next for the knight.
const char* const DIREWOLF_SHEET = "assets/holywolf/Art/Dark_Fantasy/Ivory_Direwolf_character_actions.png";
// Supplies Holy Light, Dawn Judgment and Divine Charge, all at centre height 765 with a side of
// 280.
const char* const PALADIN_SHEET = "assets/paladin/Art/Female_Paladin_skills.png";
// The folder carries the same word as the legacy calling id. `canonical` translates ids and not
// paths, so this path and the calling's standing picture follow the files on disk whatever the id
// is. Its four cuts lie in two rows, at centre heights 655 and 1010.
const char* const SWORDSWOMAN_SHEET = "assets/Orlisk/Art/Young_Swordswoman_character_actions.png";

// Takes the centre of the icon, not its corner, in the sheet's pixels. `skill_icon` later moves
// back by half the side: Wind Dash, with centre (1215, 350) and side 300, becomes the region that
// starts at (1065, 200) and is 300 wide and high. To shift a picture in its frame, change the
// centre; to zoom in on it, shrink the side.
SkillIcon cut(const char* sheet, float x, float y, float side) {
    // The values are stored as given, and `skill_icon` does not clamp them either. The square has
    // to lie inside the sheet, so each centre must be at least half a side from every edge. The
    // Direwolf cut, centred 230 across with a side of 300, starts at 80; a centre below 150 would
    // give that square a negative left edge.
    return {sheet, Vector2(x, y), side};
}

// The last skills of each calling show a whole 128-pixel item image.
SkillIcon whole(const char* image) {
    // Centre (64, 64) and side 128 work out in `skill_icon` as the region from (0, 0) to (128,
    // 128), which is the full picture. This lets single images pass through the same path as the
    // sheet cuts. The size is fixed and not read from the file: a larger image would show just its
    // top left corner, and a smaller one would be asked for pixels it does not have.
    return {image, Vector2(64, 64), 128};
}

}  // namespace

// Holds the same six ids that key `SKILLS` and `DATA` below, and nothing checks that the three
// agree. A new calling has to be added to each, and to the weapon lines of the item catalogue. The
// ids are inline constants of the header included above, so they are initialised before this array
// copies them. The legacy ids and the wolf's id are left out because they are not callings to
// choose.
const std::array<StringName, 6> PlayerClass::ORDER = {RANGER,    ENGINEER,    CLERIC,
                                                      BERSERKER, WILD_KNIGHT, SWORD_SLINGER};

// Follows the slot numbers, so the right click comes last, at index 4. `SKILL_SLOTS` lists the
// slots in another order, with the right click third. A loop over the slots must therefore use the
// slot's value as the index here and not its own counter: the third slot shown is 4, and its label
// is "Right click", while index 2 would give "R".
const std::array<String, 5> PlayerClass::SLOT_KEYS = {"Q", "E", "R", "T", "Right click"};

// Columns by slot number: Q, E, R (level 10), T (level 15), right click.
const IdTable<PlayerClass::SkillRow> PlayerClass::SKILLS = {
    {RANGER, {{"dash", "leaf_vortex", "thorn_snare", "rain_of_arrows", "bow"}}},
    {ENGINEER, {{"defensive_forge", "turret_volley", "spike_bomb", "forgefire", "hammer_smash"}}},
    {CLERIC, {{"prayer_of_mending", "holy_wave", "sanctified_ground", "miracle", "holy_fire"}}},
    {BERSERKER, {{"war_cry", "whirling_axe", "blood_rush", "last_stand", "earth_shatter"}}},
    {WILD_KNIGHT, {{"wild_shape", "holy_light", "divine_charge", "heavenly_judgment", "dawn_judgment"}}},
    {SWORD_SLINGER, {{"bold_strike", "steel_whirl", "iron_courage", "grand_verdict", "final_verdict"}}},
};

// Keyed by skill id, with one row for each of the thirty ids in `SKILLS`; the link is the spelling
// alone, and an id without a row gets no icon from `skill_icon`. Rows need not follow slot order:
// "bow" stands third among the ranger's but belongs to the right click. The fields are name,
// cooldown in seconds, aimed, text and icon. Durations and percentages inside a text are words for
// the player, so they have to be edited by hand when the effect changes. "bow" and "hammer_smash"
// also occur as a style and an action in the weapon lines, which are separate uses of the same
// strings.
const IdTable<PlayerClass::SkillInfo> PlayerClass::SKILL_INFO = {
    {"dash",
     {"Wind Dash", 5, true, "Burst a short way toward the cursor, untouchable on the wind.",
      cut(RANGER_SHEET, 1215, 350, 300)}},
    {"leaf_vortex",
     {"Leaf Vortex", 9, false, "A whirl of razor leaves throws back and slows every creature around you.",
      cut(RANGER_SHEET, 767, 350, 300)}},
    {"bow",
     {"Piercing Arrow", 2.5, true, "A heavy arrow that passes through every creature in its path.",
      cut(RANGER_SHEET, 490, 760, 300)}},
    {"thorn_snare",
     {"Thorn Snare", 16, true,
      "Throw a ring of thorns toward the cursor: every creature it catches is cut and pinned where it "
      "stands.",
      cut(RANGER_SHEET, 655, 868, 130)}},
    {"rain_of_arrows",
     {"Rain of Arrows", 60, true,
      "Darken the sky over the cursor: for 3 s arrows fall on every creature in a wide circle.",
      whole("assets/items/weapons/ranger_5.png")}},
    {"defensive_forge",
     {"Defensive Forge", 18, false, "Raise a forge ward that halves the damage you and nearby allies take.",
      cut(ENGINEER_SHEET_2, 735, 1050, 300)}},
    {"turret_volley",
     {"Deploy Turret", 10, true, "Deploy a turret and unleash a rapid fan of shots toward the cursor.",
      cut(ENGINEER_SHEET_1, 633, 750, 270)}},
    {"hammer_smash",
     {"Hammer Smash", 7, true, "Smash the ground with your hammer, damaging enemies in a wide area.",
      cut(ENGINEER_SHEET_1, 1323, 750, 270)}},
    {"spike_bomb",
     {"Spike Bomb", 12, true,
      "Lob a bomb toward the cursor. It lands, ticks, and bursts into a ring of spikes that throws "
      "creatures back.",
      whole("assets/items/legacy/item_0633.png")}},
    {"forgefire",
     {"Forgefire", 70, false,
      "Overdrive: the party takes half damage and you run faster for 8 s, everything you built is mended, "
      "and turret fire sprays in every direction.",
      whole("assets/items/weapons/engineer_5.png")}},
    {"prayer_of_mending",
     {"Mending Prayer", 16, false, "Pray to restore a large amount of health to you and nearby allies.",
      cut(CLERIC_SHEET, 1323, 750, 270)}},
    {"holy_wave",
     {"Holy Wave", 10, true,
      "Send a wave of light toward the cursor that hurls every creature it meets far back, dazed.",
      cut(CLERIC_SHEET, 633, 750, 270)}},
    {"holy_fire",
     {"Holy Fire", 1.1, true, "Cast a bolt of holy fire at the target.", cut(CLERIC_SHEET, 291, 750, 270)}},
    {"sanctified_ground",
     {"Sanctified Ground", 18, true,
      "Bless the ground at the cursor for 5 s: allies on it are mended, and creatures on it burn.",
      cut(CLERIC_SHEET, 975, 750, 270)}},
    {"miracle",
     {"Miracle", 75, false,
      "Every ally, wherever they are, is healed in full, and any who have fallen wake by the fire. "
      "Creatures near you are burned and dazed.",
      whole("assets/items/legacy/item_0639.png")}},
    {"war_cry",
     {"War Cry", 16, false,
      "Roar: nearby creatures reel, and you and allies around you strike 40% harder for 6 s.",
      cut(BERSERKER_SHEET, 1340, 780, 250)}},
    {"whirling_axe",
     {"Whirling Axe", 8, false,
      "Spin through the swarm: three sweeps cut and throw back every creature around you.",
      cut(BERSERKER_SHEET, 985, 780, 250)}},
    {"earth_shatter",
     {"Earth Shatter", 7, true,
      "Split the ground toward the cursor: every creature along the fissure is hurt and staggered.",
      cut(BERSERKER_SHEET, 630, 780, 250)}},
    {"blood_rush",
     {"Blood Rush", 20, false, "Pay 15% of your health to run 50% faster and strike 40% harder for 6 s.",
      cut(BERSERKER_SHEET, 290, 780, 250)}},
    {"last_stand",
     {"Last Stand", 80, false,
      "For 7 s nothing but the Entity can bring you below 1 health, and you strike 40% harder. Creatures "
      "around you reel.",
      whole("assets/items/weapons/berserker_5.png")}},
    {"wild_shape",
     {"Wild Shape", 3, false,
      "Shift between the knight and the ivory direwolf, who runs faster and has no skills. Using a skill "
      "as the direwolf shifts you back first.",
      cut(DIREWOLF_SHEET, 230, 1000, 300)}},
    {"holy_light",
     {"Holy Light", 14, false,
      "Pray: you and allies nearby are mended, and creatures close by are seared and dazzled.",
      cut(PALADIN_SHEET, 1340, 765, 280)}},
    {"dawn_judgment",
     {"Dawn Judgment", 7, true,
      "Drive your sword down toward the cursor: light bursts from the ground and cuts every creature "
      "there.",
      cut(PALADIN_SHEET, 640, 765, 280)}},
    {"divine_charge",
     {"Divine Charge", 14, true,
      "Charge toward the cursor, untouchable, cutting and throwing aside every creature in your path.",
      cut(PALADIN_SHEET, 290, 765, 280)}},
    {"heavenly_judgment",
     {"Heavenly Judgment", 70, false,
      "Light falls on up to eight creatures around you, and you and your allies are mended.",
      whole("assets/items/weapons/wild_knight_5.png")}},
    {"bold_strike",
     {"Bold Strike", 8, false,
      "Break free of webs and sprint 30% faster for 3.5 s. Your next blow in that time cuts far deeper and "
      "staggers.",
      cut(SWORDSWOMAN_SHEET, 245, 1010, 270)}},
    {"steel_whirl",
     {"Steel Whirl", 9, false,
      "Spin for 3 s, cutting every creature around you as you walk. A lone creature takes more. You "
      "cannot swing while you spin; use it again to stop.",
      cut(SWORDSWOMAN_SHEET, 985, 655, 270)}},
    {"final_verdict",
     {"Final Verdict", 22, true,
      "Call a great sword of light down on the creature nearest the cursor. It hits harder the more "
      "wounded they are, and a kill returns half the wait.",
      cut(SWORDSWOMAN_SHEET, 985, 1010, 270)}},
    {"iron_courage",
     {"Iron Courage", 18, false, "Set your feet behind your guard: take 60% less damage for 4 s.",
      cut(SWORDSWOMAN_SHEET, 615, 655, 270)}},
    {"grand_verdict",
     {"Grand Verdict", 70, false,
      "A long chant, then a sword of light falls on every creature around you, harder the more wounded "
      "each one is.",
      whole("assets/items/weapons/sword_slinger_5.png")}},
};

// Keyed by current ids alone, so an old id must pass through `canonical` first, as `title` does:
// "orlisk" then gives "Sword Slinger". The wolf's id has no row and fails the test for a valid
// calling. The kit leaves out the tier-1 weapon, while the loadout text describes both, so the two
// need editing together: the cleric's "Two mushrooms and extra bone" stands beside 2 mushrooms and
// 2 bone. The ranger's and engineer's passive texts likewise describe what `gathered` and
// `build_cost` do. The sword slinger alone sets a portrait crop; the others pass `std::nullopt`.
const IdTable<PlayerClass::CallingRecord> PlayerClass::DATA = {
    {RANGER,
     {"Ranger",
      "Strikes from a bowshot away, dashes clear, and gathers faster than anyone.",
      "The ranger walked the paths of Zevive Dovo long before the Nightmare came, and knows every deer "
      "trail and dry hollow between the trees. When the valley darkened, the ranger stayed to guide the "
      "lost back to the fire. No one reads the woods faster, or gathers more from them before the light "
      "fails.",
      "Forager's Eye",
      "Wood and bone gathering yields are doubled.",
      "A hunting bow: left click looses arrows, which also fell trees and chip rock. Extra bone.",
      "Ranged damage and scouting. Strike from range, dash clear of trouble, and gather twice as fast as "
      "anyone.",
      "assets/ranger-reskin/Rotations/Woodland_Ranger/south-east.png",
      {{Items::BONE, 2}},
      std::nullopt}},
    {ENGINEER,
     {"Engineer",
      "Holds the camp with turret fire, armours the party, and mends what is built.",
      "A dwarven smith who came down into Zevive Dovo to trade tools, and stayed when the roads closed "
      "behind the first Nightmare. The engineer trusts iron more than prayers: fences, turrets and traps "
      "have kept the camp alive on nights when nothing else would. Every wall by the fire bears the marks "
      "of that hammer.",
      "Modular Efficiency",
      "Every structure and trap costs one less of the material it needs most.",
      "A forge hammer: smashes creatures, fells trees, splits rock and repairs what you built. Extra stone "
      "and bone.",
      "Defence and building. Fortify the camp, hold a lane with turret fire, and shield allies with the "
      "forge.",
      "assets/engineer/Rotations/Dwarven_Hammer_Engineer hand clean/south-east.png",
      {{Items::STONE, 4}, {Items::BONE, 3}},
      std::nullopt}},
    {CLERIC,
     {"Cleric",
      "Keeps everyone standing, hurls the swarm back, and burns it with holy fire.",
      "A novice of the valley's chapel, sent to Zevive Dovo with a prayer book, a golden cross and little "
      "else. The chapel burned on the first night of the Nightmare, but her faith did not. Now she keeps "
      "the camp's wounded on their feet, and her holy fire is the one light the spiders have learned to "
      "fear.",
      "Devotion",
      "Wounds close twice as fast, and keep closing even during the Nightmare.",
      "A prayer book: left click calls down a smite of light that wounds creatures, fells trees and cracks "
      "rock. Two mushrooms and extra bone.",
      "Support and sustain. Mend the party, hurl the swarm back with holy light, and burn it with holy "
      "fire.",
      "assets/cleric/Rotations/south-east.png",
      {{Items::MUSHROOM, 2}, {Items::BONE, 2}},
      std::nullopt}},
    {BERSERKER,
     {"Berserker",
      "Wades into the swarm, cleaves packs apart, and is deadliest when nearly dead.",
      "Ysolde Redmane held the last shieldwall of Zevive Dovo when the spiders first poured out of the "
      "trees, and she alone walked away from it. She no longer counts the nights, only the creatures she "
      "has cut down. The nearer she comes to death, the harder she swings, and the swarm has learned to "
      "dread her axe.",
      "Crimson Judgment",
      "Brought below a third of her health, crimson blades erupt around her: 40 damage to every creature "
      "near, and 30 health back. Once every 45 s.",
      "A battle axe: heavy blows that cleave creatures, fell trees and split rock. A mushroom.",
      "Melee frontline. Wade into the swarm, cleave packs apart and keep the bites off the others.",
      "assets/berzerker/Rotations/Battle_Axemaiden/south-east.png",
      {{Items::MUSHROOM, 1}},
      std::nullopt}},
    {WILD_KNIGHT,
     {"Wild Knight",
      "Heals and smites as a knight, and crosses the woods as an ivory direwolf.",
      "A knight sworn at the wolf-saint's shrine, who carries the spirit of an ivory direwolf in her blood. "
      "In Zevive Dovo she keeps her oath twice over. As a knight she mends her companions and smites the "
      "dark, and as the direwolf she runs the forest paths faster than any spider can follow.",
      "Wild Heart",
      "Q shapeshifts between knight and direwolf. As the direwolf she runs 30% faster and every bite mends "
      "3 health, but fangs cannot fell trees or split rock.",
      "A knight's longsword: sweeping cuts that fell trees and chip rock. Extra bone.",
      "Hybrid. Hold the line and heal as the knight, and cross the woods as the direwolf.",
      "assets/paladin/Rotations/Female_Paladin_Sword/south-east.png",
      {{Items::BONE, 2}},
      std::nullopt}},
    {SWORD_SLINGER,
     {"Sword Slinger",
      "Sprints in, spins through the swarm, outlasts it, and finishes the rest.",
      "A young swordswoman who left the castle with a squire's sword and a vow she has not yet broken. She "
      "came down to Zevive Dovo to end the Nightmare, not to survive it. Every creature she cuts down "
      "hardens her a little more, and she means to be standing by the fire when the last of them falls.",
      "Unbroken",
      "Wounds close even in the Nightmare once nothing has hit her for 6 s. Every 10 creatures she kills "
      "hardens her: 1% less damage, up to 20%.",
      "A squire's sword: plain, honest cuts that fell trees and chip rock. A mushroom and extra bone.",
      "Sustained melee. Sprint in, spin through the swarm, step back to recover, and finish what is left "
      "with a sword of light.",
      "assets/Orlisk/Rotations/Young_Swordswoman_Idle/south-east.png",
      {{Items::MUSHROOM, 1}, {Items::BONE, 2}},
      PlayerClass::Portrait{1.15f, 0.1f}}},
};
