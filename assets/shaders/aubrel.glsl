// The last dawn's light: a burst centred on `origin` (screen fractions, `aspect` the screen's width over
// its height), its rays turning with `spin`, spreading with `reach` (1.8 reaches past every edge), and a
// bloom that whitens the whole screen (at 1 it is covered); all of it scaled by `amount`, and nothing
// at all at `amount` 0.
uniform vec2 origin = vec2(0.5, 0.5);
uniform float aspect = 1.0;
uniform float spin = 0.0;
uniform float amount = 0.0;
uniform float reach = 0.0;
uniform float bloom = 0.0;

void fragment() {
    float a = clamp(amount, 0.0, 1.0);
    if (a <= 0.0) {
        COLOR = vec4(0.0);
        return;
    }
    vec2 d = SCREEN_UV - origin;
    d.x *= aspect;
    float r = length(d);
    float angle = atan(d.y, d.x);
    float spread = max(reach, 0.0001);
    float core = 1.0 - smoothstep(0.0, spread, r);
    float rays = 0.5 + 0.5 * sin(angle * 14.0 + spin * 2.0) * sin(angle * 5.0 - spin * 1.3);
    float light = clamp(core * (0.65 + 0.35 * rays) + core * core, 0.0, 1.0);
    float white = clamp(bloom, 0.0, 1.0);
    vec3 colour = mix(vec3(1.0, 0.78, 0.42), vec3(1.0, 0.97, 0.88), clamp(core + white, 0.0, 1.0));
    float cover = max(light, white);
    COLOR = vec4(colour, a * cover);
}
