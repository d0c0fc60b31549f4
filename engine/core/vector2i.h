#pragma once

// A 2D vector of whole numbers: grid cells and other counted positions.
struct Vector2i {
    int x = 0;
    int y = 0;

    constexpr Vector2i() = default;
    constexpr Vector2i(int px, int py) : x(px), y(py) {}

    constexpr Vector2i operator+(const Vector2i& o) const { return Vector2i(x + o.x, y + o.y); }
    constexpr Vector2i operator-(const Vector2i& o) const { return Vector2i(x - o.x, y - o.y); }
    constexpr Vector2i operator*(int s) const { return Vector2i(x * s, y * s); }
    constexpr bool operator==(const Vector2i& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vector2i& o) const { return !(*this == o); }
};
