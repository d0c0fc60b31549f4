/*
 * Composes looping stereo music from note tables, random draws and the Synth's voices. render
 * picks the form whose mood equals the entry's key, builds a Track of that tempo and length, and
 * passes both it and a seeded generator to the mood's function. That function writes notes into
 * separate mono layers, filters some, and folds them into the Track's two sides with add. Each
 * side then goes through room and a high-pass before a shared gain sets the peak and the samples
 * are interleaved.
 */
#include "tools/asset_gen/music_recipes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "tools/asset_gen/synth.h"

using Tone = Synth::Tone;
using Wave = Synth::Wave;

namespace {

// Equal temperament with note 69 at 440 Hz, so 57 gives 220. Fractional notes are allowed, which
// is how detuned voices are made.
double midi(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// A stereo loop under construction: layers are mixed in with a pan and wrap past the end to the start.
class Track {
public:
    Track(int rate, double bpm, int beats_per_bar, int bars)
        : rate(rate),
          beat(60.0 / bpm),
          bar(beat * beats_per_bar),
          length(bar * bars),
          left(rate, length),
          right(rate, length) {}

    // A fresh mono layer as long as the loop plus room for tails.
    Synth layer() const { return Synth(rate, length + 6.0); }

    // Equal-power pan from -1 (left) to 1 (right). The square root of two brings the centre back
    // to unity: at pan 0 each factor is 0.707 * 1.414 = 1, and a hard-panned layer gets 1.414 and
    // 0.
    void add(const Synth& s, double pan, double gain) {
        double l = std::cos((pan + 1) * M_PI / 4), r = std::sin((pan + 1) * M_PI / 4);
        left.mix(s, 0, gain * l * M_SQRT2, true);
        right.mix(s, 0, gain * r * M_SQRT2, true);
    }

    // Keep this order, since members are initialised in it: bar needs beat, length needs bar and
    // both sides need length. At 70 beats a minute, 4 beats and 12 bars, length is 41.1 seconds.
    int rate;
    double beat;
    double bar;
    double length;
    Synth left;
    Synth right;
};

void pad_chord(Synth& s, double t, double len, std::initializer_list<int> notes, double amp) {
    for (int n : notes)
        for (double detune : {-0.07, 0.07}) {
            Tone v;
            v.start = t;
            v.length = len + 1.2;
            v.f0 = v.f1 = midi(n + detune);
            v.amp = amp;
            v.attack = std::min(1.2, len * 0.4);
            v.decay = len * 0.9;
            v.wave = Wave::SAW;
            s.tone(v);
        }
}

void bass_note(Synth& s, double t, double len, int note, double amp, Wave wave = Wave::TRIANGLE) {
    Tone v;
    v.start = t;
    v.length = len;
    v.f0 = v.f1 = midi(note);
    v.amp = amp;
    v.attack = 0.01;
    v.decay = len * 0.6;
    v.wave = wave;
    s.tone(v);
}

void bell_note(Synth& s, double t, int note, double amp, double decay) {
    s.strike(t, midi(note), {1.0, 2.0, 3.01, 4.17}, amp, decay);
}

// Freeverb-style room: parallel damped combs into allpasses. The loop is run through twice and only the
// second pass kept, so the room's tail at the end rings on into the start.
void room(std::vector<float>& x, int rate, int spread, double wet) {
    // Delays in samples at 44100 Hz, scaled by k to keep the same room at other rates: 1116
    // becomes 558 at 22050. None may scale down to zero, as the lines are indexed unchecked.
    const std::array<int, 6> combs = {1116, 1188, 1277, 1356, 1422, 1557};
    const std::array<int, 3> allpasses = {556, 441, 341};
    double k = rate / 44100.0;
    size_t n = x.size();
    std::vector<double> out(n, 0.0);
    for (int len : combs) {
        size_t d = static_cast<size_t>((len + spread) * k);
        std::vector<double> line(d, 0.0);
        double store = 0;
        size_t pos = 0;
        // line, store and pos carry over into the second pass, which is what makes the tail
        // periodic. The shortest comb goes round in about 25 ms, so a 40-second loop leaves
        // nothing of the silent start.
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < n; ++i) {
                double y = line[pos];
                // A one-pole low-pass dulls the echo on every trip. Its gain at zero frequency is
                // 0.7 / (1 - 0.3) = 1, so 0.84 alone sets the decay there and must stay below 1.
                store = y * 0.7 + store * 0.3;
                line[pos] = x[i] * 0.015 + store * 0.84;
                if (++pos == d) pos = 0;
                if (pass == 1) out[i] += y;
            }
    }
    // The allpasses run in series, each replacing the previous stage's result in out, whereas the
    // combs above are summed side by side.
    for (int len : allpasses) {
        size_t d = static_cast<size_t>((len + spread) * k);
        std::vector<double> line(d, 0.0);
        std::vector<double> in = out;
        size_t pos = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (size_t i = 0; i < n; ++i) {
                double b = line[pos];
                double y = -in[i] + b;
                line[pos] = in[i] + b * 0.5;
                if (++pos == d) pos = 0;
                if (pass == 1) out[i] = y;
            }
    }
    for (size_t i = 0; i < n; ++i) x[i] = static_cast<float>(x[i] + out[i] * wet);
}

void forest(Track& tr, AssetRandom& rng) {
    // D dorian, unhurried: a plucked line wandering over soft pads.
    const std::array<std::array<int, 4>, 6> chords = {{{50, 57, 62, 65},
                                                       {48, 55, 60, 64},
                                                       {45, 52, 57, 60},
                                                       {43, 50, 55, 59},
                                                       {50, 57, 62, 65},
                                                       {48, 55, 60, 64}}};
    Synth pads = tr.layer(), plucks = tr.layer(), bass = tr.layer(), bells = tr.layer();
    // Six chords of two bars fill the 12 bars that render sets for this mood; change both counts
    // together.
    for (size_t c = 0; c < chords.size(); ++c) {
        double t = c * 2 * tr.bar;
        const auto& ch = chords[c];
        pad_chord(pads, t, 2 * tr.bar, {ch[0] + 12, ch[1] + 12, ch[2] + 12, ch[3] + 12}, 0.05);
        for (int b = 0; b < 4; ++b) bass_note(bass, t + b * tr.bar / 2, tr.bar / 2, ch[0] - 12, 0.3);
        // Sixteen eighth-note slots span two bars of four beats. A draw of 0.6 or more leaves a
        // rest; otherwise a chord note sounds one or two octaves up.
        for (int e = 0; e < 16; ++e)
            if (rng.unit() < 0.6) {
                int note = ch[static_cast<size_t>(rng.below(4))] + 12 + (rng.unit() < 0.3 ? 12 : 0);
                plucks.pluck(t + e * tr.beat / 2, midi(note), 0.35, 0.9, 0.45, rng);
            }
        if (c % 2 == 0) bell_note(bells, t + tr.beat, ch[2] + 24, 0.12, 1.2);
    }
    pads.lowpass(900);
    tr.add(pads, 0.0, 1.0);
    tr.add(plucks, -0.3, 0.9);
    tr.add(bass, 0.0, 0.8);
    tr.add(bells, 0.4, 0.7);
}

void camp(Track& tr, AssetRandom& rng) {
    // F major, a slow three-four: a lute strummed by the fire over a warm drone.
    const std::array<std::array<int, 3>, 8> chords = {{{53, 57, 60},
                                                       {53, 57, 60},
                                                       {57, 60, 64},
                                                       {57, 60, 64},
                                                       {58, 62, 65},
                                                       {58, 62, 65},
                                                       {60, 64, 67},
                                                       {55, 60, 64}}};
    Synth lute = tr.layer(), pads = tr.layer(), bass = tr.layer();
    // Rounded because the floating-point quotient can land just under a whole number, and
    // truncation would drop the last bar.
    int bars = static_cast<int>(std::lround(tr.length / tr.bar));
    for (int b = 0; b < bars; ++b) {
        double t = b * tr.bar;
        const auto& ch = chords[static_cast<size_t>(b % 8)];
        for (int i = 0; i < 3; ++i) lute.pluck(t + i * 0.018, midi(ch[i]), 0.3, 1.6, 0.5, rng);
        for (int beat = 1; beat < 3; ++beat) {
            int note = ch[static_cast<size_t>(rng.below(3))] + 12;
            lute.pluck(t + beat * tr.beat, midi(note), 0.22, 1.1, 0.55, rng);
        }
        bass_note(bass, t, tr.bar, ch[0] - 12, 0.32, Wave::SINE);
        // A pad begun on an even bar also sounds through the next, so both need one harmony. Bars
        // 6 and 7 differ, but {60, 64, 67} and {55, 60, 64} are the same triad.
        if (b % 2 == 0) pad_chord(pads, t, 2 * tr.bar, {ch[0], ch[1] + 12, ch[2]}, 0.035);
    }
    pads.lowpass(700);
    tr.add(lute, -0.15, 1.0);
    tr.add(pads, 0.2, 1.0);
    tr.add(bass, 0.0, 0.9);
}

void nightmare(Track& tr, AssetRandom& rng) {
    // A low drone a tritone apart, a slow heartbeat, metal scraping in the dark, a cluster that swells.
    Synth drone = tr.layer(), heart = tr.layer(), scrape = tr.layer(), cluster = tr.layer(),
          toll = tr.layer();
    // 42 is six semitones above 36, the tritone; 48.2 is a slightly sharp octave, so it beats
    // against the lowest voice's overtone.
    for (double note : {36.0, 42.0, 48.2}) {
        Tone v;
        v.start = 0;
        v.length = tr.length + 1.0;
        v.f0 = v.f1 = midi(note);
        v.amp = 0.18;
        v.attack = 0.01;
        v.wave = Wave::SAW;
        // The rate grows with pitch, from 0.2 Hz at 36 to about 0.217 at 48.2, so the three
        // wobbles drift out of step.
        v.vibrato_hz = 0.15 + 0.05 * note / 36;
        v.vibrato_depth = 0.004;
        drone.tone(v);
    }
    drone.lowpass(320);
    int bars = static_cast<int>(std::lround(tr.length / tr.bar));
    for (int b = 0; b < bars; ++b) {
        double t = b * tr.bar;
        for (int beat = 0; beat < 4; beat += 2) {
            heart.drum(t + beat * tr.beat, 70, 40, 0.9, 0.09, rng);
            heart.drum(t + beat * tr.beat + 0.22, 60, 36, 0.6, 0.08, rng);
        }
        if (b % 2 == 0) toll.strike(t + tr.beat * 0.5, midi(36), {1.0, 2.32, 3.55, 5.1}, 0.35, 1.6);
        if (rng.unit() < 0.7) {
            Synth::Noise n;
            n.start = t + tr.bar * rng.unit();
            n.length = 1.2 + rng.unit();
            n.f0 = 900 + 1500 * rng.unit();
            n.f1 = n.f0 * (0.6 + 0.8 * rng.unit());
            n.q = 14;
            n.amp = 0.25;
            n.attack = 0.5;
            n.decay = 0.5;
            scrape.noise(n, rng);
        }
        if (b % 4 == 1) pad_chord(cluster, t, 2.5 * tr.bar, {72, 73, 79}, 0.02);
    }
    cluster.lowpass(1600);
    tr.add(drone, 0.0, 1.0);
    tr.add(heart, 0.0, 0.9);
    tr.add(toll, -0.2, 0.8);
    tr.add(scrape, 0.5, 0.6);
    tr.add(cluster, -0.4, 1.0);
}

void entity(Track& tr, AssetRandom& rng) {
    // E phrygian at a run: a driving sixteenth ostinato, war drums, stabs, and a riser every phrase.
    const int pattern[8] = {40, 40, 41, 40, 43, 40, 41, 40};
    Synth bass = tr.layer(), drums = tr.layer(), stabs = tr.layer(), riser = tr.layer();
    int bars = static_cast<int>(std::lround(tr.length / tr.bar));
    double sixteenth = tr.beat / 4;
    for (int b = 0; b < bars; ++b) {
        double t = b * tr.bar;
        // The last two bars of every eight go up a semitone, so 40 becomes 41; the stabs below use
        // the same shift to stay in tune with the bass.
        int shift = (b % 8) >= 6 ? 1 : 0;
        for (int i = 0; i < 16; ++i) {
            Tone v;
            v.start = t + i * sixteenth;
            v.length = sixteenth * 0.9;
            v.f0 = v.f1 = midi(pattern[i % 8] + shift);
            v.amp = 0.3;
            v.attack = 0.003;
            v.decay = 0.06;
            v.wave = Wave::SAW;
            bass.tone(v);
        }
        for (int beat = 0; beat < 4; ++beat) drums.drum(t + beat * tr.beat, 110, 45, 0.8, 0.07, rng);
        for (int beat : {1, 3}) {
            Synth::Noise snare;
            snare.start = t + beat * tr.beat;
            snare.length = 0.18;
            snare.f0 = snare.f1 = 2500;
            snare.q = 0.6;
            snare.amp = 0.5;
            snare.attack = 0.001;
            snare.decay = 0.05;
            drums.noise(snare, rng);
        }
        drums.drum(t + 3.5 * tr.beat, 160, 90, 0.5, 0.1, rng);
        if (b % 2 == 0)
            for (int n : {64, 71, 76}) {
                Tone v;
                v.start = t;
                v.length = tr.beat * 1.5;
                v.f0 = v.f1 = midi(n + shift);
                v.amp = 0.09;
                v.attack = 0.01;
                v.decay = 0.25;
                v.wave = Wave::SAW;
                stabs.tone(v);
            }
        // Bars 6, 14 and 22 start a two-bar sweep that swells for 95% of its length and so peaks
        // just before the next phrase. The last one leads into the loop's start.
        if (b % 8 == 6) {
            Synth::Noise n;
            n.start = t;
            n.length = 2 * tr.bar;
            n.f0 = 400;
            n.f1 = 6000;
            n.q = 2;
            n.amp = 0.3;
            n.attack = 2 * tr.bar * 0.95;
            riser.noise(n, rng);
        }
    }
    bass.lowpass(900);
    stabs.lowpass(2500);
    tr.add(bass, 0.0, 1.0);
    tr.add(drums, 0.0, 0.9);
    tr.add(stabs, 0.25, 1.0);
    tr.add(riser, -0.3, 0.6);
}

void game_over(Track& tr, AssetRandom& rng) {
    // A minor, slow: a falling bell line over dark pads; the fire has gone out.
    const std::array<std::array<int, 3>, 5> chords = {
        {{45, 52, 57}, {41, 48, 53}, {48, 52, 55}, {40, 47, 52}, {45, 52, 57}}};
    const int melody[10] = {81, 79, 77, 76, 74, 72, 71, 69, 71, 69};
    Synth pads = tr.layer(), bells = tr.layer(), bass = tr.layer(), plucks = tr.layer();
    // Five chords of two bars and ten melody notes of one bar both fill the 10 bars set in render.
    // The melody index reaches 9 at most, so it plays once per loop.
    for (size_t c = 0; c < chords.size(); ++c) {
        double t = c * 2 * tr.bar;
        const auto& ch = chords[c];
        pad_chord(pads, t, 2 * tr.bar, {ch[0] + 12, ch[1] + 12, ch[2] + 12}, 0.045);
        bass_note(bass, t, 2 * tr.bar, ch[0] - 12, 0.3, Wave::SINE);
        for (int b = 0; b < 2; ++b) {
            int m = melody[(c * 2 + static_cast<size_t>(b)) % 10];
            bell_note(bells, t + b * tr.bar, m, 0.2, 1.8);
            plucks.pluck(t + b * tr.bar + tr.beat * 2, midi(m - 12), 0.18, 1.4, 0.4, rng);
        }
    }
    pads.lowpass(800);
    tr.add(pads, 0.0, 1.0);
    tr.add(bells, 0.3, 0.8);
    tr.add(bass, 0.0, 0.8);
    tr.add(plucks, -0.35, 0.8);
}

}  // namespace

std::vector<float> MusicRecipes::render(const AssetEntry& entry) {
    struct Form {
        const char* mood;
        double bpm;
        int beats;
        int bars;
        void (*compose)(Track&, AssetRandom&);
    };
    const Form forms[] = {{"forest", 70, 4, 12, forest},
                          {"camp", 64, 3, 16, camp},
                          {"nightmare", 56, 4, 10, nightmare},
                          {"entity", 140, 4, 24, entity},
                          {"game_over", 52, 4, 10, game_over}};
    for (const Form& f : forms) {
        if (entry.key != f.mood) continue;
        // Seeded from the logical name, so a track's random choices do not depend on what was
        // rendered before it.
        AssetRandom rng = AssetRandom::from_name(entry.logical);
        Track tr(entry.sample_rate, f.bpm, f.beats, f.bars);
        f.compose(tr, rng);
        room(tr.left.samples(), tr.rate, 0, 0.3);
        // The right side's delays are 23 samples longer at 44100 Hz, so the two echoes differ and
        // the room sounds wide.
        room(tr.right.samples(), tr.rate, 23, 0.3);
        tr.left.highpass(30, true);
        tr.right.highpass(30, true);
        // One gain for both sides keeps the stereo picture.
        float top = 0;
        for (float s : tr.left.samples()) top = std::max(top, std::fabs(s));
        for (float s : tr.right.samples()) top = std::max(top, std::fabs(s));
        // Measured after the room and the high-pass, since both change the peak. A peak of 1.8
        // gives a gain of 0.5; silence keeps gain 1 and avoids dividing by zero.
        float k = top > 0 ? 0.9f / top : 1.0f;
        std::vector<float> out;
        // Both sides share one rate and length, so the left count serves for the right; frame i
        // lands at 2i and 2i + 1.
        size_t n = tr.left.samples().size();
        out.reserve(n * 2);
        for (size_t i = 0; i < n; ++i) {
            out.push_back(tr.left.samples()[i] * k);
            out.push_back(tr.right.samples()[i] * k);
        }
        return out;
    }
    return {};
}
