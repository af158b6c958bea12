#pragma once
// Plain geometry and colour types in design units (origin bottom left, y up) and RGBA bytes.

#include <cmath>
#include <cstdint>

namespace engine
{

struct Vec2
{
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_)
    {
    }
    constexpr Vec2 operator+(const Vec2& o) const
    {
        return {x + o.x, y + o.y};
    }
    constexpr Vec2 operator-(const Vec2& o) const
    {
        return {x - o.x, y - o.y};
    }
    constexpr Vec2 operator*(float s) const
    {
        return {x * s, y * s};
    }
    constexpr Vec2 operator/(float s) const
    {
        return {x / s, y / s};
    }
    constexpr Vec2 operator-() const
    {
        return {-x, -y};
    }
    Vec2& operator+=(const Vec2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(const Vec2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const
    {
        return std::sqrt(x * x + y * y);
    }
    float distance(const Vec2& o) const
    {
        return (*this - o).length();
    }
    static constexpr Vec2 zero()
    {
        return {0.0f, 0.0f};
    }
};

struct Size
{
    float width = 0.0f;
    float height = 0.0f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h)
    {
    }
    constexpr Size operator*(float s) const
    {
        return {width * s, height * s};
    }
    constexpr bool operator==(const Size&) const = default;
};

struct Rect
{
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h)
    {
    }
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s)
    {
    }
    constexpr float getMinX() const
    {
        return origin.x;
    }
    constexpr float getMaxX() const
    {
        return origin.x + size.width;
    }
    constexpr float getMidX() const
    {
        return origin.x + size.width * 0.5f;
    }
    constexpr float getMinY() const
    {
        return origin.y;
    }
    constexpr float getMaxY() const
    {
        return origin.y + size.height;
    }
    constexpr float getMidY() const
    {
        return origin.y + size.height * 0.5f;
    }
    // Edges included, so a touch on the border of a button counts.
    constexpr bool containsPoint(const Vec2& p) const
    {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    constexpr bool intersectsRect(const Rect& o) const
    {
        return !(getMaxX() < o.getMinX() || o.getMaxX() < getMinX() || getMaxY() < o.getMinY() ||
                 o.getMaxY() < getMinY());
    }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color3B
{
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    constexpr bool operator==(const Color3B&) const = default;

    static constexpr Color3B white()
    {
        return {255, 255, 255};
    }
    static constexpr Color3B black()
    {
        return {0, 0, 0};
    }
};

struct Color4B
{
    uint8_t r = 255;
    uint8_t g = 255;
    uint8_t b = 255;
    uint8_t a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_)
    {
    }
    constexpr Color4B(Color3B c, uint8_t a_ = 255) : r(c.r), g(c.g), b(c.b), a(a_)
    {
    }
    constexpr bool operator==(const Color4B&) const = default;
};

// 2-D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform
{
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static constexpr AffineTransform identity()
    {
        return {};
    }
    constexpr Vec2 apply(const Vec2& p) const
    {
        return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
    }
    // The transform that applies `inner` first and then this one.
    constexpr AffineTransform concat(const AffineTransform& inner) const
    {
        return {a * inner.a + c * inner.b,       b * inner.a + d * inner.b,       a * inner.c + c * inner.d,
                b * inner.c + d * inner.d,       a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    // A point far outside any node, where a collapsed transform sends every point (see inverse()).
    static constexpr float COLLAPSED_POINT = -1.0e6f;
    // The inverse. A transform that collapses the plane (a zero scale) has none: every point then
    // maps to (COLLAPSED_POINT, COLLAPSED_POINT), so a node shrunk to nothing is never hit by a
    // touch (with the identity it would seem to cover the world's own origin).
    AffineTransform inverse() const
    {
        const float det = a * d - b * c;
        if (det == 0.0f)
            return {0.0f, 0.0f, 0.0f, 0.0f, COLLAPSED_POINT, COLLAPSED_POINT};
        const float inv = 1.0f / det;
        return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
    }
};

} // namespace engine
