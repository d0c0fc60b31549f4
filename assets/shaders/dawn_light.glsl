// The false dawn's light: a warm wash over the whole scene, strongest low on the screen where the sun
// would rise, with a slow shimmer. `amount` runs from 0 (nothing) to 1 (the dawn about to break).
uniform float amount = 0.0;
uniform float time_offset = 0.0;

void fragment() {
    float a = clamp(amount, 0.0, 1.0);
    float low = smoothstep(0.0, 1.0, SCREEN_UV.y);
    float shimmer = 0.04 * sin(time_offset * 0.7 + SCREEN_UV.x * 3.0);
    vec3 warm = mix(vec3(1.0, 0.62, 0.32), vec3(1.0, 0.86, 0.6), low);
    COLOR = vec4(warm, a * (0.22 + 0.28 * low + shimmer));
}
