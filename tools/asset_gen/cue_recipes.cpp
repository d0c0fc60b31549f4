/*
 * Renders an entry into a finished sound by layering short tones, noise bursts and struck partials
 * into a Synth. The entry's family selects the death sting or the rain loop; otherwise its key is
 * looked up in a table of recipes. A recipe gets a Take, adds its layers through the small
 * helpers, and leaves trimming, fading and the final level to render(). Times are in seconds and
 * pitches in hertz.
 */
#include "tools/asset_gen/cue_recipes.h"

#include <cmath>
#include <functional>
#include <map>
#include <string>

using Tone = Synth::Tone;
using Noise = Synth::Noise;
using Wave = Synth::Wave;
using Band = Synth::Band;

namespace {

// What a recipe works with: the sound, its own random numbers, and the variant's pitch and length factors.
struct Take {
    // Both references point at locals of render(), so what a recipe adds lands in the very sound
    // that is trimmed afterwards. A Take must not outlive that call.
    Synth& s;
    AssetRandom& rng;
    double pitch;  // around 1: each variant is pitched a little apart
    double span;   // around 1: and lasts a little longer or shorter
};

// Names the fields in one fixed order so that recipes stay on a line or two. The arguments are
// nearly all plain doubles, so a swapped pair still compiles: check start, length, the two
// frequencies, q, amp, attack, decay.
Noise band_noise(double start, double length, double f0, double f1, double q, double amp, double attack,
                 double decay, Band band = Band::BAND, double grain = 0) {
    Noise n;
    n.start = start;
    n.length = length;
    n.f0 = f0;
    n.f1 = f1;
    n.q = q;
    n.amp = amp;
    n.attack = attack;
    n.decay = decay;
    n.band = band;
    n.grain = grain;
    return n;
}

// Has no vibrato parameters. A recipe that wants it keeps the returned Tone in a variable and sets
// vibrato_hz and vibrato_depth before handing it to tone().
Tone voice(double start, double length, double f0, double f1, double amp, double attack, double decay,
           Wave wave = Wave::SINE) {
    Tone t;
    t.start = start;
    t.length = length;
    t.f0 = f0;
    t.f1 = f1;
    t.amp = amp;
    t.attack = attack;
    t.decay = decay;
    t.wave = wave;
    return t;
}

void swoosh(Take& k, double length, double lo, double hi, double amp) {
    // Rising then falling band of air: two glides joined at the peak of the swing.
    double peak = length * 0.4;
    // The two halves share the frequency hi and the same amp where they meet, which hides the
    // joint. For a length of 0.5 the rise fills 0 to 0.2 and the fall 0.2 to 0.5, ending at 0.8 of
    // lo.
    k.s.noise(band_noise(0, peak, lo, hi, 1.2, amp, peak * 0.9, 0), k.rng);
    k.s.noise(band_noise(peak, length - peak, hi, lo * 0.8, 1.2, amp, 0.001, (length - peak) * 0.4), k.rng);
}

void knock(Take& k, double t, double freq, double amp) {
    // Uneven ratios keep the blow from sounding like a musical note: 420 Hz brings partials near
    // 970, 1651 and 2352 Hz. The 20 ms noise burst at half the level supplies the contact itself.
    k.s.strike(t, freq, {1.0, 2.31, 3.93, 5.6}, amp, 0.035);
    k.s.noise(band_noise(t, 0.02, 3000, 1500, 0.8, amp * 0.5, 0.0005, 0.005), k.rng);
}

void ping(Take& k, double t, double freq, double amp, double decay) {
    // The ratios are those of a freely vibrating bar, which the ear takes for metal. Unlike
    // knock(), the caller chooses the decay, from 0.02 for a dry click to 0.28 for a long ring.
    k.s.strike(t, freq, {1.0, 2.76, 5.40, 8.93}, amp, decay);
}

void crackle(Take& k, double from, double to, int count, double amp, double f) {
    for (int i = 0; i < count; ++i) {
        // The time is drawn for the start of a grain, so the last one can run 12 ms past `to`.
        double t = from + (to - from) * k.rng.unit();
        k.s.noise(band_noise(t, 0.012, f * (0.7 + 0.6 * k.rng.unit()), f, 1.5,
                             amp * (0.4 + 0.6 * k.rng.unit()), 0.0003, 0.003),
                  k.rng);
    }
}

using Recipe = std::function<void(Take&)>;

const std::map<std::string, Recipe>& recipes() {
    // Built once, on the first call, and shared by later ones. The lambdas capture nothing, so
    // whatever differs between variants has to come in through the Take.
    static const std::map<std::string, Recipe> table = {
        {"whoosh_heavy",
         [](Take& k) {
             swoosh(k, 0.5 * k.span, 220 * k.pitch, 1100 * k.pitch, 0.9);
             k.s.noise(band_noise(0, 0.45 * k.span, 600, 900, 0.8, 0.25, 0.15, 0.1, Band::BAND, 40), k.rng);
         }},
        {"whoosh_light",
         [](Take& k) {
             k.s.tone(voice(0, 0.18, 190 * k.pitch, 150 * k.pitch, 0.35, 0.001, 0.04, Wave::TRIANGLE));
             swoosh(k, 0.3 * k.span, 1300 * k.pitch, 4200 * k.pitch, 0.8);
         }},
        {"chop",
         [](Take& k) {
             k.s.tone(voice(0, 0.25, 140 * k.pitch, 70 * k.pitch, 0.9, 0.001, 0.05));
             knock(k, 0, 420 * k.pitch, 0.6);
             crackle(k, 0.01, 0.12 * k.span, 8, 0.3, 3500);
         }},
        {"flesh",
         [](Take& k) {
             // The final 60 Hz is not multiplied by the pitch, so the variants start apart but
             // sink to the same low note: about 98 Hz down to 60 for a pitch of 0.89, about 123
             // down to 60 for 1.12.
             k.s.tone(voice(0, 0.2, 110 * k.pitch, 60, 0.8, 0.002, 0.04));
             k.s.noise(band_noise(0, 0.22 * k.span, 1400 * k.pitch, 300, 2.0, 0.8, 0.004, 0.05), k.rng);
             k.s.noise(band_noise(0.03, 0.18 * k.span, 700, 400, 3.0, 0.4, 0.01, 0.05, Band::BAND, 60),
                       k.rng);
         }},
        {"spider_death",
         [](Take& k) {
             k.s.noise(band_noise(0, 0.3, 900 * k.pitch, 250, 2.5, 0.8, 0.004, 0.08, Band::BAND, 50), k.rng);
             Tone screech =
                 voice(0.02, 0.55 * k.span, 1100 * k.pitch, 180 * k.pitch, 0.35, 0.02, 0.2, Wave::SAW);
             screech.vibrato_hz = 28;
             screech.vibrato_depth = 0.04;
             k.s.tone(screech);
             crackle(k, 0.05, 0.5 * k.span, 18, 0.35, 2200);
         }},
        {"spider_hiss",
         [](Take& k) {
             // The attack scales with the span like the length does, so the hiss swells over the
             // first third in each variant.
             Noise h = band_noise(0, 0.75 * k.span, 5200 * k.pitch, 3800 * k.pitch, 0.9, 0.7, 0.25 * k.span,
                                  0.25, Band::HIGH, 18);
             k.s.noise(h, k.rng);
             k.s.noise(band_noise(0, 0.7 * k.span, 7000, 6000, 1.5, 0.3, 0.2, 0.2, Band::BAND), k.rng);
         }},
        {"spider_bite",
         [](Take& k) {
             k.s.tone(voice(0, 0.15, 130 * k.pitch, 70, 0.6, 0.001, 0.03));
             crackle(k, 0, 0.06, 6, 0.8, 2800 * k.pitch);
             knock(k, 0.01, 900 * k.pitch, 0.4);
         }},
        {"deflect",
         [](Take& k) {
             ping(k, 0, 640 * k.pitch, 0.7, 0.28 * k.span);
             // A second partial set about 1.58 times higher, 2 ms late, clashes with the first.
             // Its shorter decay leaves the lower ring to finish alone.
             ping(k, 0.002, 1010 * k.pitch, 0.4, 0.18 * k.span);
             k.s.noise(band_noise(0, 0.04, 5000, 2500, 0.8, 0.6, 0.0005, 0.008), k.rng);
         }},
        {"tree_creak",
         [](Take& k) {
             // Friction: a buzzy tone whose pitch wanders, through a woody band.
             Synth creak(k.s.rate(), 1.1 * k.span);
             Tone t = voice(0, 1.0 * k.span, 95 * k.pitch, 140 * k.pitch, 0.6, 0.2, 0, Wave::SAW);
             t.vibrato_hz = 5.5;
             t.vibrato_depth = 0.12;
             creak.tone(t);
             // Filtering happens in creak's own buffer before the mix, so the bright noise added
             // to k.s afterwards keeps its highs.
             creak.lowpass(1400);
             k.s.mix(creak, 0, 0.8);
             k.s.noise(band_noise(0, 1.1 * k.span, 3500, 2500, 0.8, 0.25, 0.3, 0.4, Band::BAND, 35), k.rng);
         }},
        {"tree_fall",
         [](Take& k) {
             crackle(k, 0, 0.35, 30, 0.7, 2500);
             Tone groan = voice(0.05, 0.8, 120 * k.pitch, 70 * k.pitch, 0.35, 0.1, 0.4, Wave::SAW);
             groan.vibrato_hz = 7;
             groan.vibrato_depth = 0.08;
             k.s.tone(groan);
             k.s.noise(band_noise(0.2, 0.8, 1500, 3500, 0.7, 0.35, 0.4, 0.2, Band::BAND, 30), k.rng);
             // The blow and the low rumble below share one start time and must move together. At a
             // span of 0.9 they land at 0.855, just after the groan has ended at 0.85.
             k.s.drum(0.95 * k.span, 80 * k.pitch, 38, 1.0, 0.14, k.rng);
             k.s.noise(band_noise(0.95 * k.span, 0.4, 500, 200, 0.8, 0.5, 0.002, 0.1, Band::LOW), k.rng);
         }},
        {"logs_settle",
         [](Take& k) {
             int n = 3 + k.rng.below(3);
             // The random shift of up to 0.03 is smaller than the tightest spacing, 0.09 * 0.9 =
             // 0.081, so the knocks stay in order and each is softer than the one before.
             for (int i = 0; i < n; ++i)
                 knock(k, 0.02 + i * 0.09 * k.span + 0.03 * k.rng.unit(),
                       (300 + 260 * k.rng.unit()) * k.pitch, 0.7 - i * 0.08);
         }},
        {"equip",
         [](Take& k) {
             k.s.noise(
                 band_noise(0, 0.32 * k.span, 2200 * k.pitch, 1600, 1.0, 0.7, 0.02, 0.1, Band::BAND, 70),
                 k.rng);
             knock(k, 0.2 * k.span, 260 * k.pitch, 0.35);
         }},
        {"experience",
         [](Take& k) {
             const double notes[] = {523.25, 659.25, 783.99, 1046.5};
             for (int i = 0; i < 4; ++i) ping(k, i * 0.09, notes[i] * k.pitch, 0.35, 0.25);
             // An octave above the last note of the rising C major chord, and started with it at 3
             // * 0.09 = 0.27.
             k.s.tone(voice(0.27, 0.5, 2093 * k.pitch, 2093 * k.pitch, 0.12, 0.05, 0.15));
         }},
        {"hammer",
         [](Take& k) {
             ping(k, 0, 2300 * k.pitch, 0.45, 0.06);
             knock(k, 0, 330 * k.pitch, 0.8);
             k.s.tone(voice(0, 0.12, 180 * k.pitch, 90, 0.5, 0.001, 0.03));
         }},
        {"trap_snap",
         [](Take& k) {
             k.s.noise(band_noise(0, 0.03, 6000, 3000, 0.8, 0.9, 0.0003, 0.006), k.rng);
             ping(k, 0.004, 1750 * k.pitch, 0.55, 0.09);
             Tone spring =
                 voice(0.01, 0.4 * k.span, 310 * k.pitch, 290 * k.pitch, 0.25, 0.002, 0.1, Wave::TRIANGLE);
             spring.vibrato_hz = 22;
             spring.vibrato_depth = 0.08;
             k.s.tone(spring);
         }},
        {"trap_reset",
         [](Take& k) {
             int n = 4 + k.rng.below(3);
             for (int i = 0; i < n; ++i) ping(k, i * 0.06 * k.span, (1900 + 150 * i) * k.pitch, 0.3, 0.02);
             // The closing clack comes after the ratchet whatever n is: with n = 4 and a span of
             // 1, clicks at 0, 0.06, 0.12 and 0.18 are followed by the lower ping at 0.27.
             ping(k, n * 0.06 * k.span + 0.03, 1200 * k.pitch, 0.5, 0.08);
         }},
        {"splinter",
         [](Take& k) {
             crackle(k, 0, 0.35 * k.span, 40, 0.8, 3000 * k.pitch);
             knock(k, 0.02, 240 * k.pitch, 0.5);
             k.s.noise(band_noise(0, 0.3, 1800, 900, 0.9, 0.3, 0.002, 0.08, Band::BAND, 50), k.rng);
         }},
        {"scrap_pickup",
         [](Take& k) {
             for (int i = 0; i < 3; ++i)
                 ping(k, i * 0.07 * k.span + 0.02 * k.rng.unit(), (1500 + 900 * k.rng.unit()) * k.pitch, 0.35,
                      0.05);
         }},
        {"click",
         [](Take& k) {
             k.s.tone(voice(0, 0.05, 1500 * k.pitch, 1100 * k.pitch, 0.6, 0.0005, 0.012));
             k.s.noise(band_noise(0, 0.01, 5000, 5000, 1.0, 0.3, 0.0003, 0.002), k.rng);
         }},
        {"deny",
         [](Take& k) {
             for (int i = 0; i < 2; ++i)
                 k.s.tone(voice(i * 0.12, 0.1, 190 * k.pitch, 170 * k.pitch, 0.5, 0.002, 0.06, Wave::SQUARE));
             // Runs last because it filters what is already in the sound; a tone added after it
             // would keep the square wave's harsh upper harmonics.
             k.s.lowpass(1800);
         }},
        {"mine",
         [](Take& k) {
             k.s.noise(band_noise(0, 0.02, 7000, 4000, 0.8, 0.8, 0.0003, 0.004), k.rng);
             k.s.strike(0.002, 1350 * k.pitch, {1.0, 1.47, 2.09, 2.56, 3.3}, 0.55, 0.06);
             crackle(k, 0.02, 0.25 * k.span, 14, 0.35, 4000);
         }},
        {"rock_break",
         [](Take& k) {
             k.s.drum(0, 70 * k.pitch, 35, 0.9, 0.12, k.rng);
             k.s.noise(band_noise(0, 0.9 * k.span, 1800 * k.pitch, 500, 0.8, 0.7, 0.003, 0.25, Band::LOW, 60),
                       k.rng);
             crackle(k, 0.02, 0.8 * k.span, 45, 0.45, 3200);
         }},
        {"stone_pickup",
         [](Take& k) {
             int n = 4 + k.rng.below(3);
             for (int i = 0; i < n; ++i)
                 k.s.strike(0.01 + 0.25 * k.span * k.rng.unit(), (2200 + 1800 * k.rng.unit()) * k.pitch,
                            {1.0, 1.6, 2.3}, 0.3, 0.015);
         }},
        {"foliage",
         [](Take& k) {
             k.s.noise(band_noise(0, 0.55 * k.span, 2600 * k.pitch, 4200 * k.pitch, 0.7, 0.7, 0.12, 0.2,
                                  Band::BAND, 45),
                       k.rng);
         }},
        {"heal",
         [](Take& k) {
             const double chord[] = {392.0, 493.88, 587.33, 783.99};
             for (int i = 0; i < 4; ++i) {
                 // Each note starts 0.06 later and is 0.06 shorter, so the chord builds up but
                 // ends together at 0.85: the fourth runs from 0.18 for 0.67.
                 Tone t = voice(i * 0.06, 0.85 - i * 0.06, chord[i] * k.pitch, chord[i] * k.pitch * 1.01,
                                0.22, 0.15, 0.3);
                 t.vibrato_hz = 5;
                 t.vibrato_depth = 0.006;
                 k.s.tone(t);
             }
             k.s.noise(band_noise(0, 0.8, 6000, 9000, 1.0, 0.08, 0.3, 0.2, Band::HIGH), k.rng);
         }},
        {"fire_burst",
         [](Take& k) {
             k.s.noise(
                 band_noise(0, 0.9 * k.span, 180 * k.pitch, 1900 * k.pitch, 0.8, 0.9, 0.06, 0.3, Band::LOW),
                 k.rng);
             crackle(k, 0.05, 0.85 * k.span, 30, 0.35, 3000);
         }},
        {"page",
         [](Take& k) {
             k.s.noise(band_noise(0, 0.14 * k.span, 3000 * k.pitch, 5500, 0.8, 0.6, 0.06, 0.04), k.rng);
             k.s.noise(band_noise(0.12 * k.span, 0.16, 4500 * k.pitch, 2500, 0.8, 0.5, 0.03, 0.05), k.rng);
         }},
        {"bell",
         [](Take& k) {
             k.s.strike(0, 880 * k.pitch, {1.0, 2.0, 2.76, 4.07, 5.40}, 0.6, 0.45 * k.span);
             k.s.strike(0.001, 1323 * k.pitch, {1.0, 2.76}, 0.2, 0.3 * k.span);
         }},
        {"glitch",
         [](Take& k) {
             double t = 0;
             // The number of bursts is left to chance. Each pass moves t on by at least 0.02, so
             // the loop ends, and the noise reuses the tone's t and len so that both cut off
             // together.
             while (t < 0.6 * k.span) {
                 double len = 0.02 + 0.06 * k.rng.unit();
                 double f = (60 + 240 * k.rng.unit()) * k.pitch;
                 k.s.tone(voice(t, len, f, f * (0.5 + k.rng.unit()), 0.35, 0.001, 0, Wave::SQUARE));
                 if (k.rng.unit() < 0.5)
                     k.s.noise(band_noise(t, len, 4000, 2000, 0.8, 0.4, 0.001, 0, Band::HIGH), k.rng);
                 t += len + 0.03 * k.rng.unit();
             }
         }},
        {"glitch_tick",
         [](Take& k) {
             crackle(k, 0, 0.05, 6, 0.9, 6000 * k.pitch);
             k.s.tone(voice(0, 0.05, 3000 * k.pitch, 800, 0.3, 0.0005, 0.01, Wave::SQUARE));
         }},
        {"unlock",
         [](Take& k) {
             int n = 6 + k.rng.below(4);
             for (int i = 0; i < n; ++i)
                 ping(k, 0.45 * k.span * k.rng.unit(), (2600 + 2400 * k.rng.unit()) * k.pitch, 0.3, 0.07);
             k.s.noise(band_noise(0, 0.4, 5000, 7000, 1.0, 0.15, 0.02, 0.15, Band::HIGH, 60), k.rng);
         }},
    };
    return table;
}

// A player's death: a long falling growl under a rising hiss, closed by a low blow.
void death_sting(Synth& s, AssetRandom& rng) {
    Tone growl = voice(0, 2.2, 110, 38, 0.5, 0.3, 0, Wave::SAW);
    growl.vibrato_hz = 6;
    growl.vibrato_depth = 0.05;
    s.tone(growl);
    // Slightly off the first growl on purpose: 116.5 against 110 Hz beats about 6.5 times a
    // second, slowing to 2 as the glides reach 40 and 38.
    s.tone(voice(0, 2.2, 116.5, 40, 0.35, 0.4, 0, Wave::SAW));
    // The hiss swells for 1.4 and stops at 1.6, exactly where the drum and its rumble strike;
    // shift one and the others must follow.
    s.noise(band_noise(0, 1.6, 400, 5000, 1.5, 0.35, 1.4, 0), rng);
    s.drum(1.6, 70, 28, 1.0, 0.35, rng);
    s.noise(band_noise(1.6, 0.9, 600, 120, 0.8, 0.5, 0.002, 0.3, Band::LOW), rng);
    s.lowpass(3500);
}

// Steady moderate rain: a wash of filtered noise with drops on leaves and puddles, folded into a loop.
void rain(Synth& s, AssetRandom& rng) {
    double length = s.seconds();
    // Both beds fill the whole buffer, overlap included, and keep one frequency from start to end,
    // so their colour does not jump where the loop joins.
    s.noise(band_noise(0, length, 2200, 2200, 0.6, 0.35, 0, 0, Band::LOW), rng);
    s.noise(band_noise(0, length, 5500, 5500, 0.7, 0.12, 0, 0, Band::HIGH), rng);
    int drops = static_cast<int>(length * 40);
    for (int i = 0; i < drops; ++i) {
        // Holding back the last 0.05 leaves a drop, whose decay is 0.006, room to die away before
        // the buffer ends.
        double t = (length - 0.05) * rng.unit();
        s.strike(t, 1800 + 2600 * rng.unit(), {1.0, 1.9}, 0.05 + 0.08 * rng.unit(), 0.006);
    }
}

}  // namespace

Synth CueRecipes::render(const AssetEntry& entry) {
    // Seeded from the logical name, so an entry draws its numbers independently of the other
    // entries and of the order they are rendered in.
    AssetRandom rng = AssetRandom::from_name(entry.logical);
    if (entry.family == AssetFamily::DEATH_STING) {
        Synth s(entry.sample_rate, 2.6);
        death_sting(s, rng);
        s.normalize(0.85);
        return s;
    }
    if (entry.family == AssetFamily::AMBIENT_LOOP) {
        const double overlap = 1.0;
        // One second more than the loop's eight, given to make_loop() as overlap. rain() reads
        // this full length, so it scatters 9 * 40 = 360 drops.
        Synth s(entry.sample_rate, 8.0 + overlap);
        rain(s, rng);
        s.make_loop(overlap);
        s.highpass(120, true);
        // Folding and filtering both change the level, so it is set after them.
        s.normalize(0.5);
        return s;
    }
    auto it = recipes().find(entry.key);
    // An unknown key yields a sound of zero length and no message.
    if (it == recipes().end()) return Synth(entry.sample_rate, 0);
    // Variants stand a few semitones apart and vary their length a little.
    const double pitches[] = {1.0, 0.89, 1.12};
    // Paired with the pitches by index: the variant two semitones lower also lasts longer, and the
    // higher one is shorter. Tier 3 wraps round to the first pair, so both arrays and the 3 below
    // change together.
    const double spans[] = {1.0, 1.12, 0.9};
    int v = entry.tier % 3;
    Synth s(entry.sample_rate, 1.45);
    Take take{s, rng, pitches[v] * (0.98 + 0.04 * rng.unit()), spans[v]};
    it->second(take);
    // Trim the silent tail, keeping the length inside what a cue may last.
    std::vector<float>& d = s.samples();
    // Finds the end of the last sample at or above 0.0001. The test sees the recipe's raw level,
    // before normalize(), so a very quiet recipe loses more of its tail.
    size_t end = d.size();
    while (end > 0 && std::fabs(d[end - 1]) < 1e-4f) --end;
    // Gives back 20 ms after the last audible sample and keeps at least 0.12 s. At 44100 Hz, an
    // end of 10000 becomes 10882, while an entirely silent take becomes 5292 zeros.
    d.resize(std::max<size_t>(end + s.rate() / 50, static_cast<size_t>(s.rate() * 0.12)));
    // The 20 ms just added can push a full-length sound past 1.45 s, so the upper limit is applied
    // second.
    d.resize(std::min(d.size(), static_cast<size_t>(s.rate() * 1.45)));
    size_t fade = std::min(d.size(), static_cast<size_t>(s.rate() / 100));
    // Works backwards from the end: the last sample is multiplied by 0 and the gain climbs towards
    // 1 over 10 ms. A cut tail thus ends at zero, without a click.
    for (size_t i = 0; i < fade; ++i) d[d.size() - 1 - i] *= static_cast<float>(double(i) / fade);
    s.normalize(0.85);
    return s;
}
