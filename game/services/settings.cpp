#include "game/services/settings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/audio/audio_server.h"
#include "engine/core/log.h"
#include "engine/io/config_file.h"
#include "engine/io/files.h"
#include "engine/io/process.h"
#include "engine/render/display_server.h"
#include "game/services/services.h"

QCLASS_IMPL(Settings)

namespace {

// Every persisted setting, once: its field, its place in the file and how a stored value is bounded.
// Loading and saving walk this table, so the file always holds every key in this order.
struct Field {
    const char* section;
    const char* key;
    std::variant<double Settings::*, bool Settings::*, String Settings::*, int64_t Settings::*> member;
};

const Field FIELDS[] = {
    {"audio", "master", &Settings::master_volume},      {"audio", "effects", &Settings::effects_volume},
    {"video", "screen_shake", &Settings::screen_shake}, {"video", "fullscreen", &Settings::fullscreen},
    {"controls", "aim_arrows", &Settings::aim_arrows},  {"network", "address", &Settings::last_address},
    {"network", "port", &Settings::last_port},
};

// The first `characters` characters of UTF-8 text, never half of one.
String cut(const String& text, size_t characters) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && ++count > characters)
            return text.substr(0, i);
    return text;
}

// A stored value of a kind the field cannot take keeps the field's current value.
void read_into(const Variant& stored, double& field) {
    // Every real setting is a factor 0..1.
    if (stored.is_num() && std::isfinite(stored.to_float())) field = std::clamp(stored.to_float(), 0.0, 1.0);
}

void read_into(const Variant& stored, bool& field) {
    if (stored.get_type() == Variant::BOOL) field = stored.to_bool();
}

void read_into(const Variant& stored, String& field) {
    if (stored.is_string() || stored.is_num() || stored.get_type() == Variant::BOOL)
        field = cut(stored.to_string(), Settings::ADDRESS_LIMIT);
}

void read_into(const Variant& stored, int64_t& field) {
    // No range check: the lobby decides what to do with a port it cannot use.
    if (stored.get_type() == Variant::INT)
        field = stored.to_int();
    else if (stored.get_type() == Variant::FLOAT && std::isfinite(stored.to_float()))
        field = stored.to_int();
}

}  // namespace

Settings::Settings() {
    // Settings change only when asked; the service has nothing to do on frames or ticks.
    set_process(false);
    set_physics_process(false);
}

double Settings::volume_db(double linear) {
    return 20.0 * std::log10(std::max(linear, 0.0001));
}

void Settings::load() {
    ConfigFile file;
    String path = Files::user_path(PATH);
    if (path.empty() || file.load(path) != OK) return;
    for (const Field& field : FIELDS) {
        if (!file.has_section_key(field.section, field.key)) continue;
        Variant stored = file.get_value(field.section, field.key);
        std::visit([&](auto member) { read_into(stored, this->*member); }, field.member);
    }
}

void Settings::save() {
    ConfigFile file;
    for (const Field& field : FIELDS)
        std::visit([&](auto member) { file.set_value(field.section, field.key, Variant(this->*member)); },
                   field.member);
    String path = Files::user_path(PATH);
    // The file is replaced atomically, so a failed save leaves the previous one whole.
    if (path.empty())
        Log::warning(fmt::format("Could not save the settings: {}", Files::last_error));
    else if (file.save(path) != OK)
        Log::warning(fmt::format("Could not save the settings: {}", ConfigFile::last_error));
}

void Settings::apply() {
    // The main bus is the first; it carries music and effects alike, "Effects" only the sound effects.
    AudioServer* audio = AudioServer::get_singleton();
    audio->set_bus_volume_db(0, static_cast<float>(volume_db(master_volume)));
    int effects = audio->get_bus_index(EFFECTS_BUS);
    if (effects >= 0) audio->set_bus_volume_db(effects, static_cast<float>(volume_db(effects_volume)));
    // A headless run has no window, and its mode is never touched. A window that already matches is left
    // alone: a maximised one counts as not full screen and stays maximised.
    DisplayServer* display = DisplayServer::get_singleton();
    if (display && display->is_open()) {
        bool full = display->get_window_mode() == DisplayServer::WINDOW_MODE_FULLSCREEN;
        if (fullscreen && !full) display->set_window_mode(DisplayServer::WINDOW_MODE_FULLSCREEN);
        if (!fullscreen && full) display->set_window_mode(DisplayServer::WINDOW_MODE_WINDOWED);
    }
    changed.emit();
}

void Settings::_enter_tree() {
    if (_started) return;
    _started = true;
    // Every sound effect plays on "Effects", so the bus must exist before the first sound does.
    AudioServer* audio = AudioServer::get_singleton();
    if (audio->get_bus_index(EFFECTS_BUS) < 0) {
        audio->add_bus();
        int index = audio->get_bus_count() - 1;
        audio->set_bus_name(index, EFFECTS_BUS);
        audio->set_bus_send(index, AudioServer::MASTER);
    }
    // A developer test scene runs from the defaults, so a player's settings never change what it checks.
    if (!Services::started_on_test_scene()) {
        if (Process::is_mobile()) fullscreen = true;
        load();
    }
    apply();
}
