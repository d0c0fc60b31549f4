#pragma once

#include "engine/core/string_name.h"
#include "engine/core/variant.h"

// The names the session's files share: its remote calls, and the fields of a roster member record, which
// every peer reads by these names.
namespace SessionNames {

// The lobby's calls.
inline const StringName REGISTER("_register");
inline const StringName ROSTER("_roster");
inline const StringName READY_REQUEST("_ready_request");
inline const StringName BEGIN("_begin");
inline const StringName LOADED("_loaded");
inline const StringName LAUNCH("_launch");
inline const StringName TOLD_TO_LEAVE("_told_to_leave");
inline const StringName SEAT_KEY("_seat");

// The play traffic's calls.
inline const StringName INPUT_FRAME("input_frame");
inline const StringName COMMAND("_command");
inline const StringName PING("_ping");
inline const StringName SHOW_LETTER("show_letter");
inline const StringName ACTION_RESULT("action_result");
inline const StringName PLAYER_HURT("_player_hurt");
inline const StringName UI_SOUND("_ui_sound");

// A roster member's fields.
inline const Variant SEAT("seat");
inline const Variant NAME("name");
inline const Variant ROLE("role");
inline const Variant READY("ready");
inline const Variant PRESTIGE("prestige");
inline const Variant BOONS("boons");
inline const Variant ABSENT("absent");
inline const Variant FELL("fell");

}  // namespace SessionNames
