// The classic figure's frame while the weapon's rig draws its carried arm: that arm is lifted off the
// painting so it never shows twice. Inside the painted arm (a capsule round shoulder, elbow and hand, as
// wide as the rig's bones) and the hand's rectangle, the frame shows the underlay instead: the same
// figure in the same view painted without that arm. The underlay holds a column per view and two rows,
// the first without the right arm, the second without the left one, which carries the tool when the
// figure is shown mirrored; then the frame itself is read from the animation's clean sheet, as the rig's
// bones are. Not lifted, the frame passes unchanged. Points are in the frame's own pixels.
uniform sampler2D underlay;
uniform sampler2D clean_sheet;
uniform bool lifted = false;
uniform vec2 frame_origin;
uniform vec2 shoulder;
uniform vec2 elbow;
uniform vec2 hand;
uniform vec4 hand_bounds;
uniform int view_column = 0;
uniform bool exchange_hands = false;

const float ARM_RADIUS = 15.0;
const float UNDERLAY_VIEWS = 5.0;
const float UNDERLAY_ROWS = 2.0;

float segment_distance(vec2 p, vec2 a, vec2 b) {
    vec2 ab = b - a;
    float len2 = dot(ab, ab);
    float k = len2 > 0.0 ? clamp(dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return length(p - (a + ab * k));
}

void fragment() {
    if (!lifted) {
        return;
    }
    if (exchange_hands) {
        COLOR = texture(clean_sheet, UV) * MODULATE;
    }
    vec2 p = UV * vec2(textureSize(TEXTURE, 0)) - frame_origin;
    float arm = min(segment_distance(p, shoulder, elbow), segment_distance(p, elbow, hand));
    bool in_hand = p.x >= hand_bounds.x && p.y >= hand_bounds.y && p.x < hand_bounds.x + hand_bounds.z &&
                   p.y < hand_bounds.y + hand_bounds.w;
    if (arm > ARM_RADIUS && !in_hand) {
        return;
    }
    vec2 size = vec2(textureSize(underlay, 0));
    vec2 cell = vec2(size.x / UNDERLAY_VIEWS, size.y / UNDERLAY_ROWS);
    vec2 q = vec2(float(view_column) * cell.x + clamp(p.x, 0.0, cell.x - 1.0),
                  (exchange_hands ? cell.y : 0.0) + clamp(p.y, 0.0, cell.y - 1.0));
    COLOR = texture(underlay, q / size) * MODULATE;
}
