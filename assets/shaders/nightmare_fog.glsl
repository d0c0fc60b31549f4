// The Nightmare's fog on a polygon over the world, textured with the seamless smoke pattern so that UV is
// a world position in pattern repeats: banks of `smoke_color` with lighter `edge_color` rims that drift
// slowly and keep back from the camp at the world's centre. `intensity` brings it in (0 none, 1 full); the
// polygon's own colour sets how dense it may grow.
uniform float intensity = 0.0;
uniform vec3 smoke_color = vec3(0.13, 0.12, 0.15);
uniform vec3 edge_color = vec3(0.29, 0.27, 0.31);

float pattern(vec2 p) {
    return textureGrad(TEXTURE, fract(p), dFdx(p), dFdy(p)).r;
}

void fragment() {
    vec2 world = UV * vec2(textureSize(TEXTURE, 0));
    float t = TIME * 0.012;
    float n = pattern(UV * 0.45 + vec2(t, t * 0.4)) * 0.6 + pattern(UV * 1.2 - vec2(t * 0.7, -t * 0.2)) * 0.4;
    float bank = smoothstep(0.25, 0.75, n);
    float rim = smoothstep(0.5, 0.62, n) * (1.0 - smoothstep(0.66, 0.8, n));
    // The fire's clearing keeps the fog off; it gathers just beyond it.
    float camp = smoothstep(0.85, 1.6, length(world / vec2(360.0, 250.0)));
    vec3 colour = mix(smoke_color, edge_color, rim);
    COLOR = vec4(colour, clamp(intensity, 0.0, 1.0) * bank * camp * MODULATE.a);
}
