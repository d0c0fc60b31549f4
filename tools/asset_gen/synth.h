#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "tools/asset_gen/asset_random.h"

// A mono sound being built: oscillators, filtered noise, struck resonators and plucked strings are added
// into it at given times, then it is filtered, looped and levelled. Every random draw comes from the
// generator handed in, so a sound is the same on every run.
class Synth {
public:
    enum class Wave { SINE, TRIANGLE, SAW, SQUARE };
    enum class Band { LOW, BAND, HIGH };

    // A pitched voice: frequency glides exponentially from f0 to f1 over its length; the envelope rises
    // linearly over `attack`, then decays with time constant `decay` (0 holds), and ends with a short fade.
    struct Tone {
        double start = 0, length = 0.1, f0 = 440, f1 = 440, amp = 0.5, attack = 0.005, decay = 0;
        Wave wave = Wave::SINE;
        double vibrato_hz = 0, vibrato_depth = 0;  // depth as a share of the frequency
    };
    // Noise through a resonant filter whose cutoff glides from f0 to f1; `grain` > 0 chops it into
    // random bursts (rustle, crackle) of about that many per second.
    struct Noise {
        double start = 0, length = 0.1, f0 = 1000, f1 = 1000, q = 0.7, amp = 0.5, attack = 0.005, decay = 0;
        Band band = Band::BAND;
        double grain = 0;
    };

    Synth(int rate, double seconds);

    int rate() const { return _rate; }
    double seconds() const { return double(_data.size()) / _rate; }
    std::vector<float>& samples() { return _data; }
    const std::vector<float>& samples() const { return _data; }

    void tone(const Tone& t);
    void noise(const Noise& n, AssetRandom& rng);
    // A struck body: decaying sines at `freq` times each ratio, each partial quieter and shorter than the
    // last.
    void strike(double start, double freq, std::initializer_list<double> ratios, double amp, double decay);
    // A plucked string (a delay line averaged as it rings), for harps, lutes and creaking fibres.
    void pluck(double start, double freq, double amp, double decay, double brightness, AssetRandom& rng);
    // A drum: a sine that falls quickly in pitch, with a click of noise on top.
    void drum(double start, double f0, double f1, double amp, double decay, AssetRandom& rng);

    // Whole-sound processing.
    // Filters; a `looped` sound is filtered as if it went round, so its seam stays closed.
    void lowpass(double hz, bool looped = false);
    void highpass(double hz, bool looped = false);
    // Scales the sound so its loudest sample is `peak`.
    void normalize(double peak);
    // Joins the end to the start: the last `overlap` seconds are folded over the first and cut off.
    void make_loop(double overlap);
    // Adds `other` (mixed at `gain`) starting at `start` seconds, wrapping past the end when `wrap`.
    void mix(const Synth& other, double start, double gain, bool wrap = false);

private:
    size_t index(double t) const;

    int _rate;
    std::vector<float> _data;
};
