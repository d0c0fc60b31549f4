#pragma once

#include <memory>
#include <vector>

#include "engine/audio/openal_device.h"
#include "engine/core/object.h"

// The sound server: the buses sounds play on, by name with "Master" first, each with a volume in
// decibels, a mute switch and the bus it feeds; and the output device. Until a window
// opens the device, nothing is heard but every player keeps its state, so headless runs and tests read
// what would be heard.
class AudioServer : public Object {
    QCLASS(AudioServer, Object)
public:
    static inline const StringName MASTER{"Master"};

    static AudioServer* get_singleton();

    int get_bus_count() const { return static_cast<int>(_buses.size()); }
    // Appends (or inserts at `at`) a bus named "New Bus" (numbered when taken) that feeds "Master".
    void add_bus(int at = -1);
    // "Master" stays.
    void remove_bus(int index);
    // Refused when another bus has that name, or for "Master".
    bool set_bus_name(int index, const StringName& name);
    StringName get_bus_name(int index) const;
    // -1 when there is no such bus.
    int get_bus_index(const StringName& name) const;
    void set_bus_volume_db(int index, float volume_db);
    float get_bus_volume_db(int index) const;
    void set_bus_mute(int index, bool mute);
    bool is_bus_mute(int index) const;
    // The bus this one feeds; it must come before it in the list (so routing has no loops), else "Master".
    void set_bus_send(int index, const StringName& send);
    StringName get_bus_send(int index) const;
    // The linear gain the chain from `bus` down to "Master" gives a sound: the product of the volumes,
    // 0 when one of them is muted. A sound on an unknown bus plays on "Master".
    float get_bus_chain_gain(const StringName& bus) const;

    // Opens the output (the window does; headless runs never call it). A machine with no sound device
    // plays to no output, with one warning line. Answers OK once some output is open.
    [[nodiscard]] Error open_device(OpenALDevice::Output output = OpenALDevice::OUTPUT_DEFAULT);
    void close_device();
    OpenALDevice* get_device() const { return _device.get(); }
    // Changes whenever a device opens or closes, so voices made on an old one are dropped.
    uint64_t get_device_generation() const { return _generation; }

    // Once per frame: refills streamed music and mixes the no-output device. Players call it; the second
    // call of the same frame does nothing.
    void poll(uint64_t frame, double real_delta);

    // One bus "Master" at 0 dB, the device closed.
    void reset();

private:
    struct Bus {
        StringName name;
        float volume_db = 0.0f;
        bool mute = false;
        StringName send;
    };

    AudioServer();

    std::vector<Bus> _buses;
    std::unique_ptr<OpenALDevice> _device;
    uint64_t _polled_frame = UINT64_MAX;
    uint64_t _generation = 0;
};
