// The hit flash: a struck sprite's own picture washed toward white, keeping its outline. `amount` runs
// from 0 (the sprite as it is) to 1 (all white), and the sprite's owner animates it.
uniform float amount = 0.0;

void fragment() {
    COLOR.rgb = mix(COLOR.rgb, vec3(1.0), clamp(amount, 0.0, 1.0));
}
