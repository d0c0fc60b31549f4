// The valley's floor: the two tileable pictures of the forest kit, the mossy one and the earthy one, mixed
// in broad soft patches. UV counts repeats of the meadow picture: the terrain is textured with it, its
// corners being its own uvs.
uniform sampler2D meadow;
uniform sampler2D earth;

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

void fragment() {
    // Each picture is laid more than once, turned a quarter and at other scales, and the layers are mixed
    // by noise, so no repeat of a picture lines up with another into a grid.
    vec3 moss_a = texture(meadow, fract(UV)).rgb;
    vec3 moss_b = texture(meadow, fract(vec2(-UV.y, UV.x) * 0.79 + vec2(0.21, 0.53))).rgb;
    vec3 soil = texture(earth, fract(vec2(UV.y, -UV.x) * 0.87 + vec2(0.37, 0.61))).rgb;
    vec3 moss = mix(moss_a, moss_b, smoothstep(0.35, 0.65, value_noise(UV * 1.7 + 11.3)));
    float patches = value_noise(UV * 0.9) * 0.65 + value_noise(UV * 2.3 + 7.1) * 0.35;
    vec3 ground = mix(moss, soil, smoothstep(0.45, 0.6, patches));
    // Broad unevenness of light, wider than any patch.
    ground *= 0.86 + 0.14 * value_noise(UV / 3.0 + 3.3);
    COLOR = vec4(ground * MODULATE.rgb, MODULATE.a);
}
