/*
 * Builds sounds by adding voices into one buffer of float samples, so voices started at different
 * times overlap and sum. The filters, the level scaling and the loop fold then rewrite the whole
 * buffer in place, so they act only on what was added before them. The noisy voices draw from the
 * caller's random source, so changing their order or their settings changes the samples of later
 * ones.
 */
#include "tools/asset_gen/synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double FADE = 0.004;  // seconds of fade at the end of every voice, so nothing clicks

// Zero decay holds full level until the closing fade; one millisecond before the end that fade
// gives 0.001 / 0.004 = 0.25.
double envelope(double t, double length, double attack, double decay) {
    double e = attack > 0 && t < attack ? t / attack : 1.0;
    if (decay > 0 && t >= attack) e *= std::exp(-(t - attack) / decay);
    double left = length - t;
    if (left < FADE) e *= std::max(0.0, left / FADE);
    return e;
}

// Phase counts cycles, not radians, and only its fraction matters.
double wave_at(Synth::Wave w, double phase) {
    double x = phase - std::floor(phase);
    switch (w) {
        case Synth::Wave::SINE:
            return std::sin(2 * M_PI * x);
        case Synth::Wave::TRIANGLE:
            return x < 0.5 ? 4 * x - 1 : 3 - 4 * x;
        case Synth::Wave::SAW:
            return 2 * x - 1;
        default:
            return x < 0.5 ? 1.0 : -1.0;
    }
}

// A state-variable filter: cheap, stable while its cutoff moves, with low, band and high outputs.
struct Svf {
    // State carried from sample to sample, so each sound needs its own filter.
    double low = 0, band = 0;
    double step(double in, double f, double q, Synth::Band mode) {
        double damp = 1.0 / std::max(q, 0.5);
        low += f * band;
        double high = in - low - damp * band;
        band += f * high;
        switch (mode) {
            case Synth::Band::LOW:
                return low;
            case Synth::Band::BAND:
                return band;
            default:
                return high;
        }
    }
};

double svf_coefficient(double hz, int rate) {
    return 2.0 * std::sin(M_PI * std::min(hz, rate * 0.22) / rate);
}

}  // namespace

Synth::Synth(int rate, double seconds)
    : _rate(rate), _data(static_cast<size_t>(std::max(0.0, seconds) * rate), 0.0f) {}

// The result may lie past the end of the buffer, so callers check it before writing.
size_t Synth::index(double t) const {
    return static_cast<size_t>(std::max(0.0, t) * _rate);
}

void Synth::tone(const Tone& t) {
    size_t from = index(t.start);
    size_t n = static_cast<size_t>(t.length * _rate);
    // Glides and decays advance by a constant factor per sample, which keeps long notes cheap.
    double glide = std::pow(t.f1 / t.f0, 1.0 / std::max<double>(1.0, double(n)));
    double fall = t.decay > 0 ? std::exp(-1.0 / (t.decay * _rate)) : 1.0;
    size_t attack = static_cast<size_t>(t.attack * _rate);
    // A note shorter than the fade fades over its whole length.
    size_t fade = std::min(n, static_cast<size_t>(FADE * _rate));
    double f = t.f0;
    double level = 1.0;
    double phase = 0;
    for (size_t i = 0; i < n && from + i < _data.size(); ++i) {
        // The level starts to fall only once the attack is done; with no attack samples the
        // division is never reached.
        double e = i < attack ? double(i) / attack : (level *= fall);
        if (n - i < fade) e *= double(n - i) / fade;
        double fi = f;
        // Vibrato bends a copy of the frequency, so the glide keeps its own course.
        if (t.vibrato_depth > 0) fi *= 1.0 + t.vibrato_depth * std::sin(2 * M_PI * t.vibrato_hz * i / _rate);
        phase += fi / _rate;
        if (phase >= 1.0) phase -= std::floor(phase);
        _data[from + i] += static_cast<float>(t.amp * e * wave_at(t.wave, phase));
        // Pitch moves by equal ratios: 800 to 200 Hz over two samples halves each time. Both ends
        // must be above zero.
        f *= glide;
    }
}

void Synth::noise(const Noise& nz, AssetRandom& rng) {
    size_t from = index(nz.start);
    size_t n = static_cast<size_t>(nz.length * _rate);
    double glide = std::pow(nz.f1 / nz.f0, 1.0 / std::max<double>(1.0, double(n)));
    Svf filter;
    double f = nz.f0;
    double coefficient = svf_coefficient(f, _rate);
    double gate = 1.0;
    double gate_target = 1.0;
    for (size_t i = 0; i < n && from + i < _data.size(); ++i) {
        double s = double(i) / _rate;
        // The coefficient costs a sine, so it is refreshed every 16 samples while the glide still
        // advances on each.
        if (i % 16 == 0) coefficient = svf_coefficient(f, _rate);
        f *= glide;
        double v = filter.step(rng.signed_unit(), coefficient, nz.q, nz.band);
        if (nz.grain > 0) {
            // Grain is the average number of openings a second; closings come 1.5 times as often,
            // and the gate eases 2% of the way to its target per sample, which rounds off the
            // jumps.
            if (rng.unit() < nz.grain / _rate) gate_target = 0.2 + 0.8 * rng.unit();
            if (rng.unit() < nz.grain * 1.5 / _rate) gate_target = 0.05;
            gate += (gate_target - gate) * 0.02;
            v *= gate;
        }
        _data[from + i] += static_cast<float>(nz.amp * envelope(s, nz.length, nz.attack, nz.decay) * v);
    }
}

void Synth::strike(double start, double freq, std::initializer_list<double> ratios, double amp,
                   double decay) {
    int k = 0;
    for (double r : ratios) {
        Tone t;
        t.start = start;
        t.f0 = t.f1 = freq * r;
        // Higher partials are quieter and shorter: the third has amp / 2.4 and half the decay.
        t.amp = amp / (1.0 + 0.7 * k);
        t.attack = 0.001;
        t.decay = decay / (1.0 + 0.5 * k);
        // Cut to the time left, so the closing fade still lands inside the buffer; a start past
        // the end goes negative and is skipped below.
        t.length = std::min(t.decay * 7.0, seconds() - start);
        if (t.length > 0.01 && t.f0 < _rate * 0.45) tone(t);
        ++k;
    }
}

// A burst of noise one period long goes round a delay line, losing a little each trip. The period
// is a whole number of samples, so high notes are tuned more coarsely.
void Synth::pluck(double start, double freq, double amp, double decay, double brightness, AssetRandom& rng) {
    size_t period = std::max<size_t>(2, static_cast<size_t>(_rate / freq));
    std::vector<double> line(period);
    for (double& v : line) v = rng.signed_unit();
    // Loss per trip round the string chosen so the note falls by 1/e in `decay` seconds.
    double loss = std::exp(-1.0 / (decay * freq));
    size_t from = index(start);
    size_t n = static_cast<size_t>(decay * 6.0 * _rate);
    double prev = 0;
    for (size_t i = 0; i < n && from + i < _data.size(); ++i) {
        size_t j = i % period;
        double cur = line[j];
        double next = line[(j + 1) % period];
        // Brightness 1 keeps the sample as it is; 0 averages it with its neighbour, so high
        // overtones die sooner.
        double smoothed = brightness * cur + (1.0 - brightness) * 0.5 * (cur + next);
        line[j] = smoothed * loss;
        double out = 0.5 * (cur + prev);
        prev = cur;
        double tail = double(n - i) / _rate;
        double fade = tail < FADE ? tail / FADE : 1.0;
        _data[from + i] += static_cast<float>(amp * out * fade);
    }
}

void Synth::drum(double start, double f0, double f1, double amp, double decay, AssetRandom& rng) {
    Tone body;
    body.start = start;
    body.length = std::min(decay * 6.0, seconds() - start);
    body.f0 = f0;
    body.f1 = f1;
    body.amp = amp;
    body.attack = 0.002;
    body.decay = decay;
    if (body.length > 0.01) tone(body);
    Noise click;
    click.start = start;
    click.length = std::min(0.03, seconds() - start);
    click.f0 = click.f1 = 2500;
    click.amp = amp * 0.5;
    click.attack = 0.0005;
    click.decay = 0.006;
    if (click.length > 0.005) noise(click, rng);
}

void Synth::lowpass(double hz, bool looped) {
    double a = 1.0 - std::exp(-2 * M_PI * hz / _rate);
    double y1 = 0, y2 = 0;
    // A looped sound is run through once without writing, so the filter enters the first sample in
    // the state the end leaves it.
    if (looped)
        for (float s : _data) {
            y1 += a * (s - y1);
            y2 += a * (y1 - y2);
        }
    for (float& s : _data) {
        y1 += a * (s - y1);
        y2 += a * (y1 - y2);
        s = static_cast<float>(y2);
    }
}

void Synth::highpass(double hz, bool looped) {
    double a = 1.0 - std::exp(-2 * M_PI * hz / _rate);
    double low = 0;
    if (looped)
        for (float s : _data) low += a * (s - low);
    // What the low pass follows is subtracted, leaving the faster movement.
    for (float& s : _data) {
        low += a * (s - low);
        s = static_cast<float>(s - low);
    }
}

void Synth::normalize(double peak) {
    float top = 0;
    for (float s : _data) top = std::max(top, std::fabs(s));
    // Silence has no peak to scale by.
    if (top <= 0) return;
    float k = static_cast<float>(peak / top);
    for (float& s : _data) s *= k;
}

void Synth::make_loop(double overlap) {
    // At most half the buffer, so head and tail never overlap. With 10 samples and 3 of overlap,
    // samples 7 to 9 fold onto 0 to 2 and 7 remain, so the new start follows on from sample 6.
    size_t w = std::min(index(overlap), _data.size() / 2);
    size_t n = _data.size() - w;
    for (size_t i = 0; i < w; ++i) {
        // Equal-power fold of the tail over the head.
        double t = (i + 0.5) / w;
        double in = std::sin(t * M_PI / 2), out = std::cos(t * M_PI / 2);
        _data[i] = static_cast<float>(_data[i] * in + _data[n + i] * out);
    }
    _data.resize(n);
}

void Synth::mix(const Synth& other, double start, double gain, bool wrap) {
    size_t from = index(start);
    for (size_t i = 0; i < other._data.size(); ++i) {
        size_t j = from + i;
        if (j >= _data.size()) {
            if (!wrap || _data.empty()) break;
            // From index 8 in a buffer of 10, five samples land on 8, 9, 0, 1, 2.
            j %= _data.size();
        }
        _data[j] += static_cast<float>(other._data[i] * gain);
    }
}
