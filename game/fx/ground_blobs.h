#pragma once

#include <vector>

#include "engine/scene/node2d.h"

// Splashes lying on the ground (an ichor stain, a blood pool): flattened, ragged ellipses, each a filled
// polygon whose shape is drawn at random once, when the blob is added.
class GroundBlobs : public Node2D {
    QCLASS(GroundBlobs, Node2D)
public:
    static constexpr int POINTS = 11;
    // Ground seen at a slant: blobs are this much flatter than wide.
    static constexpr float FLATTEN = 0.55f;
    static constexpr double WOBBLE_MIN = 0.7;
    static constexpr double WOBBLE_MAX = 1.15;

    struct Blob {
        Vector2 centre;
        float radius = 0.0f;
        Color color;
        std::vector<Vector2> outline;
    };

    void add_blob(Vector2 centre, double radius, Color color);
    const std::vector<Blob>& get_blobs() const { return _blobs; }

    void _draw() override;

private:
    std::vector<Blob> _blobs;
};
