// The atmosphere over the world, drawn on one full-screen rectangle: a colour tint, smoke laid in the
// world (so it stays put under a moving camera and drifts on the wind), thinned in the clear circle around
// the burning fire, and rain streaks; `fade` takes all of it away at the last dawn.
uniform sampler2D noise;
uniform vec3 tint = vec3(0.0, 0.0, 0.0);
uniform float tint_strength = 0.0;
uniform vec3 smoke_color = vec3(0.0, 0.0, 0.0);
uniform float smoke_scale = 0.0016;
uniform float clear_amount = 0.0;
uniform vec3 rain_color = vec3(1.0, 1.0, 1.0);
uniform float smoke_opacity = 0.0;
uniform float rain = 0.0;
uniform float fade = 1.0;
uniform vec2 drift = vec2(0.0, 0.0);
uniform float gust = 0.0;
uniform vec2 view_center = vec2(0.0, 0.0);
uniform vec2 view_size = vec2(1280.0, 720.0);
uniform vec2 clear_point = vec2(0.0, 0.0);
uniform float clear_radius = 0.0;

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

// The seamless pattern at any scale: its repeats meet without a seam, and the gradients of the unwrapped
// point keep the mipmap level steady across the wrap.
float pattern(vec2 p) {
    return textureGrad(noise, fract(p), dFdx(p), dFdy(p)).r;
}

// Lays `c` with opacity `a` over what is there so far.
void lay(inout vec3 colour, inout float alpha, vec3 c, float a) {
    float out_alpha = a + alpha * (1.0 - a);
    if (out_alpha > 0.0) colour = (c * a + colour * alpha * (1.0 - a)) / out_alpha;
    alpha = out_alpha;
}

void fragment() {
    vec2 world = view_center + (SCREEN_UV - vec2(0.5)) * view_size;

    vec2 p = world * smoke_scale + drift;
    float body = pattern(p) * 0.65 + pattern(p * 2.3 + vec2(0.37, 0.11) - drift * 0.6) * 0.35;
    float smoke = smoothstep(0.32, 0.78, body);
    // A gust tears the smoke into streaks along its drift.
    smoke *= 1.0 - 0.35 * gust * pattern(p * 5.0 + drift * 3.0);
    float clear = 1.0;
    if (clear_radius > 0.0) {
        float d = distance(world, clear_point) / clear_radius;
        clear = 1.0 - clear_amount * (1.0 - smoothstep(0.55, 1.0, d));
    }
    float smoke_alpha = clamp(smoke * smoke_opacity * clear, 0.0, 1.0);

    // Rain: thin slanted streaks falling through the world, a few per column of cells.
    vec2 r = vec2(world.x + world.y * 0.18, world.y - TIME * 820.0);
    vec2 cell = floor(vec2(r.x / 7.0, r.y / 110.0));
    float h = hash(cell);
    float along = fract(r.y / 110.0 + h);
    float streak = step(0.9, h) * smoothstep(0.0, 0.35, along) * (1.0 - smoothstep(0.35, 0.7, along));
    streak *= 1.0 - smoothstep(0.5, 1.0, abs(fract(r.x / 7.0) - 0.5) * 2.0);
    float rain_alpha = clamp(rain * streak * 0.45, 0.0, 1.0);

    vec3 colour = tint;
    float alpha = tint_strength;
    lay(colour, alpha, smoke_color, smoke_alpha);
    lay(colour, alpha, rain_color, rain_alpha);
    COLOR = vec4(colour, clamp(alpha * fade, 0.0, 1.0));
}
