/*
 * Keeps the buses as a list ordered so that sound flows toward index 0, and owns the one output
 * device. Players ask for the gain of a whole chain and pass the result to the device themselves,
 * so changing a bus here touches no voice. Two counters tie players to this state: the generation
 * marks which device a voice came from, and the last polled frame lets many players ask for the
 * same update while it runs once.
 */
#include "engine/audio/audio_server.h"

#include <fmt/core.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/math_funcs.h"

QCLASS_IMPL(AudioServer)

AudioServer* AudioServer::get_singleton() {
    static AudioServer* server = new AudioServer();  // lives for the process, like the sound it plays
    return server;
}

AudioServer::AudioServer() {
    reset();
}

void AudioServer::reset() {
    close_device();
    _buses.clear();
    _buses.push_back(Bus{MASTER, 0.0f, false, StringName()});
    // Forgets the last frame, so a poll with the same frame number after a reset still runs.
    _polled_frame = UINT64_MAX;
}

void AudioServer::add_bus(int at) {
    String base = "New Bus";
    String name = base;
    // With "New Bus" and "New Bus 2" taken, the loop stops at "New Bus 3".
    for (int n = 2; get_bus_index(StringName(name)) >= 0; ++n) name = fmt::format("{} {}", base, n);
    Bus bus{StringName(name), 0.0f, false, MASTER};
    // The default -1 and 0 both append, so nothing can be inserted ahead of "Master" at index 0.
    if (at < 1 || at >= get_bus_count()) {
        _buses.push_back(bus);
    } else {
        _buses.insert(_buses.begin() + at, bus);
    }
}

void AudioServer::remove_bus(int index) {
    if (index < 1 || index >= get_bus_count()) return;
    // Buses that fed the removed one keep its name as their send; the gain walk no longer finds it
    // and goes on at "Master".
    _buses.erase(_buses.begin() + index);
}

bool AudioServer::set_bus_name(int index, const StringName& name) {
    if (index < 1 || index >= get_bus_count() || name.empty() || name == MASTER) return false;
    int other = get_bus_index(name);
    if (other >= 0 && other != index) return false;
    StringName old = _buses[index].name;
    _buses[index].name = name;
    // Sends are held by name, so they must follow the rename or those buses would fall back to
    // "Master".
    for (Bus& b : _buses)
        if (b.send == old) b.send = name;
    return true;
}

StringName AudioServer::get_bus_name(int index) const {
    return index >= 0 && index < get_bus_count() ? _buses[index].name : StringName();
}

int AudioServer::get_bus_index(const StringName& name) const {
    for (int i = 0; i < get_bus_count(); ++i)
        if (_buses[i].name == name) return i;
    return -1;
}

void AudioServer::set_bus_volume_db(int index, float volume_db) {
    if (index < 0 || index >= get_bus_count() || std::isnan(volume_db)) return;
    _buses[index].volume_db = volume_db;
}

float AudioServer::get_bus_volume_db(int index) const {
    return index >= 0 && index < get_bus_count() ? _buses[index].volume_db : 0.0f;
}

void AudioServer::set_bus_mute(int index, bool mute) {
    if (index >= 0 && index < get_bus_count()) _buses[index].mute = mute;
}

bool AudioServer::is_bus_mute(int index) const {
    return index >= 0 && index < get_bus_count() && _buses[index].mute;
}

void AudioServer::set_bus_send(int index, const StringName& send) {
    if (index < 1 || index >= get_bus_count()) return;
    int target = get_bus_index(send);
    _buses[index].send = target >= 0 && target < index ? send : MASTER;
}

StringName AudioServer::get_bus_send(int index) const {
    return index >= 0 && index < get_bus_count() ? _buses[index].send : StringName();
}

float AudioServer::get_bus_chain_gain(const StringName& bus) const {
    int index = get_bus_index(bus);
    if (index < 0) index = 0;
    double gain = 1.0;
    // Sends only point to earlier buses, so the walk ends at "Master".
    while (index >= 0) {
        const Bus& b = _buses[index];
        if (b.mute) return 0.0f;
        gain *= Math::db_to_linear(b.volume_db);
        if (index == 0) break;
        int next = get_bus_index(b.send);
        // The index falls at each step even if a send is stale, which is what ends the loop.
        index = next >= 0 && next < index ? next : 0;
    }
    return static_cast<float>(gain);
}

Error AudioServer::open_device(OpenALDevice::Output output) {
    if (_device) return OK;
    String warning;
    _device = OpenALDevice::open(output, &warning);
    // Counted whatever the open returned; voices only compare it for equality.
    ++_generation;
    if (!warning.empty()) Log::warning(warning);
    return _device ? OK : ERR_CANT_OPEN;
}

void AudioServer::close_device() {
    if (!_device) return;
    _device.reset();
    ++_generation;
}

void AudioServer::poll(uint64_t frame, double real_delta) {
    if (frame == _polled_frame) return;
    _polled_frame = frame;
    if (_device) _device->update(real_delta);
}
