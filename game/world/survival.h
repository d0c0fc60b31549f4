#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/core/string_name.h"
#include "engine/core/variant.h"
#include "engine/scene/node.h"

class Campfire;
class NightmareWave;
class Player;

// The night clock of a run and the judge of its end: 29 nights of twelve clock hours from 18:00 to 06:00,
// the Nightmares they bring, the experience each survived night gives, the lost run and the winning dawn
// after which the valley stays in daylight. Child "Survival" of the world root, in the group "survival".
// Its frame work runs in solo play and on the co-op host; a client receives its fields from the
// replication, which raises clock_changed after each update.
class Survival : public Node {
    QCLASS(Survival, Node)
public:
    static constexpr int64_t NIGHTS = 29;
    static constexpr double NIGHT_HOURS = 12.0;
    static constexpr int64_t DUSK = 18;
    static constexpr double HOUR_SECONDS = 14.0;
    static constexpr int64_t FIRST_NIGHTMARE_MIN = 2;
    static constexpr int64_t FIRST_NIGHTMARE_MAX = 3;
    static constexpr int64_t NIGHTMARE_GAP_MIN = 2;
    static constexpr int64_t NIGHTMARE_GAP_MAX = 4;
    static constexpr int64_t FINAL_NIGHTMARES = 3;
    static constexpr double LEVEL_HOURS = 6.0;
    static constexpr int64_t DIFFICULTY_LEVELS = 3;
    static constexpr int64_t GRACE_NIGHTMARES = 1;
    static constexpr double NIGHTMARE_HASTE = 0.15;
    static constexpr double MAX_NIGHTMARE_HASTE = 1.2;
    static constexpr int64_t NIGHT_EXPERIENCE = 40;
    static constexpr int64_t NIGHT_EXPERIENCE_GROWTH = 4;
    static constexpr double END_DELAY = 1.6;
    static constexpr double WARNING_HOURS = 0.5;
    static constexpr double AUBREL_SECONDS = 5.5;
    static constexpr double WAKE_SECONDS = 2.5;
    // The slowest the clock may run, however many modifiers slow it.
    static constexpr double MIN_SPEED = 0.05;
    // A modifier this close to zero is taken off instead of kept.
    static constexpr double MODIFIER_EPSILON = 0.00001;
    // The rising fallen stand this far from the fire.
    static constexpr double WAKE_DISTANCE = 90.0;

    static constexpr const char* WIN_REASON =
        "Aubrel breaks over Zevive Dovo, and the Nightmare draws back into the dark between the trees.";
    static constexpr const char* ENTITY_IN_THE_DARK =
        "The fire went out, and nothing kept the Entity from you.";
    static constexpr const char* ENTITY_FAR_FROM_FIRE = "The Entity caught you far from the fire.";
    static constexpr const char* POTION_DEATH = "The speed potion claimed your last strength.";
    static constexpr const char* PLAYER_FALLEN = "The player has fallen.";

    Survival();

    // The state, read and written by name by the checkpoint and by co-op replication.
    int64_t night = 1;
    double hours = 0.0;  // clock hours into the night, 0 to below 12
    double speed = 1.0;
    int64_t nightmares_defeated = 0;
    int64_t difficulty = 0;                         // set when a run begins
    bool over = false;                              // the run is lost; never set by the win
    int64_t nightmare_night = FIRST_NIGHTMARE_MIN;  // the next night that begins with a Nightmare
    bool nightmare_tonight = false;
    Dictionary _modifiers;  // source name to the speed it adds
    int64_t _hours_struck = 0;
    bool _warned = false;

    // The winning dawn has broken. Turning it true raises aubrel_broke.
    bool aubrel() const { return _aubrel; }
    void set_aubrel(bool value);

    Signal<int64_t, double> clock_changed;  // night, hours
    Signal<int64_t> night_began;
    Signal<double> speed_changed;
    Signal<> nightmare_rising;
    Signal<> nightmare_near;
    Signal<int64_t> hour_struck;  // whole clock hours since the run began
    Signal<bool, String> ended;   // won, reason
    Signal<bool> aubrel_broke;    // quiet: a restored daylight, without the dawn show

    // Keeps the three and listens to the wave's defeats and the local player's fall. Any may be null.
    void bind(NightmareWave* wave, Campfire* fire, Player* player);

    // Moves the clock by an amount of clock hours.
    void advance(double amount);

    int64_t nightmare_level() const;
    bool nightmare_at_dawn() const;
    bool nightmare_due(int64_t night_number) const;
    int64_t nights_remaining() const { return NIGHTS - night + 1; }
    double hours_to_dawn() const { return NIGHT_HOURS - hours; }
    double seconds_to_dawn() const { return hours_to_dawn() * HOUR_SECONDS / speed; }
    double elapsed_hours() const { return static_cast<double>(night - 1) * NIGHT_HOURS + hours; }

    static int64_t night_experience(int64_t nights_survived);
    static double nightmare_haste(int64_t defeats);
    // The 12-hour clock face of a time of the night: 0 hours read "6:00 PM".
    static String clock_text(double night_hours);

    void set_modifier(const StringName& source, double amount);

    // Cheats of a solo game.
    void skip_to(int64_t target_night);
    bool summon_nightmare();
    void break_aubrel();

    // A checkpoint saved in daylight comes back in daylight, without the dawn show.
    void resume_aubrel();

    // Revives every fallen player at the fire after `delay` real seconds (at once when not positive).
    void wake_fallen(double delay = WAKE_SECONDS);
    // Ends the run as lost, `ended` following after END_DELAY real seconds.
    void _lose(const String& reason);

    void _process(double delta) override;

    static void _bind(ClassInfo& info);

private:
    void _win();
    void _summon();
    void _reward(int64_t nights_survived);
    void _wake_now();
    void _pass_level();
    void _on_wave_completed();
    void _on_player_died();
    // Real seconds: they run on while the tree is paused and ignore the time scale.
    void _after_real_seconds(double seconds, std::function<void()> then);

    bool _aubrel = false;
    bool _quiet_dawn = false;
    double _daylight_seconds = 0.0;
    ObjectRef<NightmareWave> _wave;
    ObjectRef<Campfire> _fire;
    ObjectRef<Player> _player;
    ConnectionId _wave_connection = 0;
    ConnectionId _player_connection = 0;
};
