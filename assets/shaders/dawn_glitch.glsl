// The torn false dawn: the picture beneath is cut into bands that slip sideways, its colours split, a
// rewinding smear drags it upward, and a white flash washes over it. `intensity` moves the bands and splits
// the colours, `seed` picks the pattern, `flash` whitens, `rewind` smears; with all three at 0 it draws
// nothing.
uniform float intensity = 0.0;
uniform float seed = 0.0;
uniform float flash = 0.0;
uniform float rewind = 0.0;

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

void fragment() {
    float strength = clamp(intensity, 0.0, 1.0);
    float white = clamp(flash, 0.0, 1.0);
    float smear = clamp(rewind, 0.0, 1.0);
    if (strength + white + smear <= 0.0) {
        COLOR = vec4(0.0);
        return;
    }
    vec2 uv = SCREEN_UV;
    float bands = 18.0 + floor(hash(vec2(seed, 1.0)) * 30.0);
    float band = floor(uv.y * bands);
    float slip = hash(vec2(band, seed)) - 0.5;
    // Only some bands slip, more of them as the glitch grows.
    float moving = step(1.0 - strength * 0.8, hash(vec2(seed, band + 7.0)));
    uv.x += slip * 0.12 * strength * moving;
    // The rewind drags the picture up in a few ghosted copies.
    vec3 picture = vec3(0.0);
    float weight = 0.0;
    for (int i = 0; i < 4; ++i) {
        float k = float(i) / 3.0;
        vec2 at = uv + vec2(0.0, k * smear * 0.08);
        float w = 1.0 - 0.6 * k * smear;
        float split = 0.012 * strength;
        picture.r += texture(SCREEN_TEXTURE, clamp(at + vec2(split, 0.0), 0.0, 1.0)).r * w;
        picture.g += texture(SCREEN_TEXTURE, clamp(at, 0.0, 1.0)).g * w;
        picture.b += texture(SCREEN_TEXTURE, clamp(at - vec2(split, 0.0), 0.0, 1.0)).b * w;
        weight += w;
    }
    picture /= weight;
    // Scan lines and a little noise in the torn bands.
    float noise = hash(uv * SCREEN_SIZE + vec2(seed)) - 0.5;
    picture += noise * 0.18 * strength * moving;
    picture *= 1.0 - 0.12 * strength * step(0.5, fract(uv.y * SCREEN_SIZE.y * 0.5));
    picture = mix(picture, vec3(1.0, 0.97, 0.92), white);
    COLOR = vec4(clamp(picture, 0.0, 1.0), 1.0);
}
