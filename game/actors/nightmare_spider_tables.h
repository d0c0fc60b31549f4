#pragma once

#include <array>

#include "engine/core/color.h"
#include "engine/core/vector2.h"
#include "game/actors/nightmare_spider.h"

// The creature's own numbers, read by its own files only; the ones other parts of the game use stay
// with the class.
namespace NightmareSpiderTables {

// The colour folder of the sprite sheets, by breed and variant.
extern const std::array<std::array<const char*, NightmareSpider::VARIANT_COUNT>, NightmareSpider::BREED_COUNT>
    ART;

inline constexpr double SHEET_BODY = 150.0;
inline constexpr Vector2 SHEET_EYES{30.0f, -37.0f};

// Health and bite of a creature created while the totem curse holds, or cursed later; its experience
// stays as it was.
inline constexpr double CURSE_HEALTH = 1.3;
inline constexpr double CURSE_BITE = 1.25;
// Every speed is raised by this after variant and pace.
inline constexpr double SPEED_FACTOR = 1.15;
// The sprite and effects scale with width relative to this.
inline constexpr double SIZE_BASE = 84.0;

// Hunting. A quest guard notices the nearest living player within AGGRO_RANGE, a wild creature
// within ROAM_AGGRO_RANGE; a hunter without a wave gives up beyond LEASH_RANGE.
inline constexpr double AGGRO_RANGE = 650.0;
inline constexpr double ROAM_AGGRO_RANGE = 380.0;
inline constexpr double LEASH_RANGE = 780.0;
// A wave creature leaves its route for a prey this near that it sees with clear passage.
inline constexpr double POUNCE_RANGE = 650.0;
// Route requests of a hunting wave creature: at most one per REPLAN seconds (times FAR_REPLAN
// beyond FAR_RANGE), and only when the prey has moved more than REPLAN_MOVED from the route's goal.
inline constexpr double REPLAN = 0.8;
inline constexpr double FAR_RANGE = 600.0;
inline constexpr double FAR_REPLAN = 3.0;
inline constexpr double REPLAN_MOVED = 64.0;
// A spitter that sees its prey within this share of its reach stands to spit.
inline constexpr double SPIT_SHARE = 0.9;
// A creature that stops hunting gathers this far from the burning fire.
inline constexpr double GATHER_DISTANCE = 85.0;

// Walking routes.
inline constexpr double LOOK_SECONDS = 0.2;
inline constexpr int LOOK_WAYPOINTS = 8;
inline constexpr double WAYPOINT_REACHED = 5.0;
// The progress check: within HEADWAY_SECONDS the creature must cover HEADWAY_SHARE of what its
// pace allows, not counting the last HEADWAY_IGNORE px before its target.
inline constexpr double HEADWAY_SECONDS = 0.5;
inline constexpr double HEADWAY_SHARE = 0.3;
inline constexpr double HEADWAY_IGNORE = 6.0;
// Pressing into a structure: how squarely counts, and how long until it may ask again.
inline constexpr double FENCE_FACING = 0.3;
inline constexpr double REROUTE_WAIT = 0.6;
// Slower than this after the slide is standing.
inline constexpr double MOVING_SPEED = 3.0;
// A snared creature is pulled at this many times its distance to the snare point per second.
inline constexpr double SNARE_PULL = 20.0;

// The strike clock: wind-up to the lunge, lunge to the bite, the hold after the bite, the recovery.
inline constexpr double WINDUP = 0.36;
inline constexpr double LUNGE = 0.08;
inline constexpr double BITE_HOLD = 0.05;
inline constexpr double RECOVER = 0.3;
// The wait after a strike, drawn uniformly: melee breeds, then spitters.
inline constexpr double SPIT_COOLDOWN_MIN = 1.6;
inline constexpr double SPIT_COOLDOWN_MAX = 2.2;
// A blow that cancels a wind-up leaves this cooldown.
inline constexpr double INTERRUPT_COOLDOWN = 0.5;
// Pushes of an interrupting wound and of the lethal blow (px/s).
inline constexpr double WOUND_KNOCKBACK = 140.0;
inline constexpr double KILL_KNOCKBACK = 300.0;
// px/s lost per second by a dead body's slide.
inline constexpr double CORPSE_FADE = 900.0;
// How far the sprite shakes while frozen by a hitstop (px, times the size factor).
inline constexpr double TREMBLE_ACROSS = 2.4;
inline constexpr double TREMBLE_UPDOWN = 1.44;

// Presentation: how fast the flash and the squash fade, the collapse's parts.
inline constexpr double FLASH_SECONDS = 0.1;
inline constexpr double SQUASH_SECONDS = 0.22;
inline constexpr double COLLAPSE_FRAMES_SECONDS = 0.65;
inline constexpr double COLLAPSE_TINT_SECONDS = 0.3;
inline constexpr double COLLAPSE_REST_SECONDS = 0.3;
inline constexpr double COLLAPSE_FADE_SECONDS = 0.6;
// The glow of a hunting creature never drops below this.
inline constexpr double HUNTING_GLOW = 0.35;
// The sprite keeps its mirroring while the facing's x lies within this of 0.
inline constexpr double MIRROR_DEAD_ZONE = 0.15;
// A guest's copy moved when it went farther than this between two ticks.
inline constexpr double REPLICA_MOVED = 0.1;
// The health bars: width before the size clamp, and height.
inline constexpr double BAR_WIDTH = 34.0;
inline constexpr double BAR_HEIGHT = 3.0;

}  // namespace NightmareSpiderTables
