// The title's backdrop: slow dark smoke drifting over black, with a faint ember glow low in the frame. It
// takes no parameters; the time and the screen are all it needs.
float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

float value_noise(vec2 p) {
    vec2 cell = floor(p);
    vec2 f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    float a = hash(cell);
    float b = hash(cell + vec2(1.0, 0.0));
    float c = hash(cell + vec2(0.0, 1.0));
    float d = hash(cell + vec2(1.0, 1.0));
    return mix(mix(a, b, f.x), mix(c, d, f.x), f.y);
}

float smoke(vec2 p) {
    float sum = 0.0;
    float weight = 0.5;
    for (int i = 0; i < 4; ++i) {
        sum += value_noise(p) * weight;
        p = p * 2.03 + vec2(1.7, 9.2);
        weight *= 0.5;
    }
    return sum;
}

void fragment() {
    vec2 aspect = vec2(SCREEN_SIZE.x / max(SCREEN_SIZE.y, 1.0), 1.0);
    vec2 p = SCREEN_UV * aspect * 3.0;
    float t = TIME * 0.04;
    float layer = smoke(p + vec2(t, -t * 0.6));
    layer = smoke(p + vec2(layer * 1.4, layer) + vec2(-t * 0.7, t * 0.3));
    vec3 shade = vec3(0.04, 0.045, 0.055) + vec3(0.2, 0.19, 0.19) * smoothstep(0.2, 0.85, layer);
    // The embers of a fire below the frame, warming the smoke from underneath.
    float ember = smoothstep(0.35, 1.0, SCREEN_UV.y) * 0.22;
    shade += vec3(0.55, 0.22, 0.08) * ember * layer;
    float vignette = smoothstep(1.15, 0.35, length(SCREEN_UV - vec2(0.5)));
    COLOR = vec4(shade * vignette, 1.0) * MODULATE;
}
