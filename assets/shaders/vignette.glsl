// The dark that closes in from the screen's edges: a soft night rim in the forest, a deeper violet one
// reaching further in the Nightmare. `nightmare` blends the two (0 forest, 1 Nightmare); the rectangle's
// own opacity dims the whole rim (the day keeps only a trace of it).
uniform float nightmare = 0.0;

void fragment() {
    float n = clamp(nightmare, 0.0, 1.0);
    vec2 d = (SCREEN_UV - vec2(0.5)) * 2.0;
    float r = length(d * vec2(1.0, 0.9));
    float edge = smoothstep(mix(0.8, 0.45, n), 1.5, r);
    vec3 colour = mix(vec3(0.0, 0.01, 0.02), vec3(0.1, 0.0, 0.14), n);
    COLOR = vec4(colour, edge * mix(0.6, 0.9, n) * COLOR.a);
}
