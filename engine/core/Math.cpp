/*
 * Implements the parts of the value types that need more than a line: hex colours, angle
 * differences, affine matrices and JSON conversion. Vectors and colours are written as arrays;
 * vectors are also read from objects and colours from hex strings. A value of the wrong shape
 * throws, so the caller that converts JSON must be ready to catch.
 */
#include "engine/core/Math.h"

#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace engine {

Color Color::FromHex(const char* hex) {
  if (!hex || hex[0] != '#') return White();
  size_t n = std::strlen(hex + 1);
  if (n != 6 && n != 8) return White();
  for (size_t i = 1; i <= n; ++i) {
    char ch = hex[i];
    bool ok = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
    if (!ok) return White();
  }
  // Reads the i-th pair of digits: in "#ff8000", i = 1 takes "80", which is 128 / 255, about
  // 0.502.
  auto byte = [&](int i) {
    char buf[3] = {hex[1 + i * 2], hex[2 + i * 2], 0};
    return static_cast<float>(std::strtol(buf, nullptr, 16)) / 255.0f;
  };
  return {byte(0), byte(1), byte(2), n == 8 ? byte(3) : 1.0f};
}

namespace mathf {
// From 350 to 10 the raw difference is -340, which becomes 20. Exactly -180 becomes 180, so half a
// turn has one answer.
float DeltaAngle(float from, float to) {
  float d = std::fmod(to - from, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}
// The result is not wrapped: halfway from 350 to 10 is 360.
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
}  // namespace mathf

// Scales first, then rotates, then moves; (a, b) and (c, d) are the images of the x and y axes.
Mat2x3 Mat2x3::TRS(Vec2 t, float rotDeg, Vec2 s) {
  float r = rotDeg * kDeg2Rad;
  float cs = std::cos(r), sn = std::sin(r);
  Mat2x3 m;
  m.a = cs * s.x;
  m.b = sn * s.x;
  m.c = -sn * s.y;
  m.d = cs * s.y;
  m.tx = t.x;
  m.ty = t.y;
  return m;
}

// The product applies `o` first and this matrix second.
Mat2x3 Mat2x3::operator*(const Mat2x3& o) const {
  Mat2x3 m;
  m.a = a * o.a + c * o.b;
  m.b = b * o.a + d * o.b;
  m.c = a * o.c + c * o.d;
  m.d = b * o.c + d * o.d;
  m.tx = a * o.tx + c * o.ty + tx;
  m.ty = b * o.tx + d * o.ty + ty;
  return m;
}

Mat2x3 Mat2x3::Inverse() const {
  float det = a * d - b * c;
  // A matrix that is nearly singular, such as one with a zero scale, yields the identity.
  if (std::fabs(det) < 1e-12f) return Mat2x3{};
  float inv = 1.0f / det;
  Mat2x3 m;
  m.a = d * inv;
  m.b = -b * inv;
  m.c = -c * inv;
  m.d = a * inv;
  // Uses the inverted linear part just computed: scale 2 with tx 6 gives scale 0.5 with tx -3.
  m.tx = -(m.a * tx + m.c * ty);
  m.ty = -(m.b * tx + m.d * ty);
  return m;
}

// Short arrays are filled up with `def`; an element that is text throws.
static float num(const nlohmann::json& j, size_t i, float def) { return i < j.size() ? j.at(i).get<float>() : def; }

void to_json(nlohmann::json& j, const Vec2& v) { j = nlohmann::json::array({v.x, v.y}); }
void from_json(const nlohmann::json& j, Vec2& v) {
  if (j.is_object()) {
    v = {j.value("x", 0.0f), j.value("y", 0.0f)};
    return;
  }
  if (!j.is_array()) throw std::invalid_argument("a vector [x, y]");
  v = {num(j, 0, 0), num(j, 1, 0)};
}
void to_json(nlohmann::json& j, const Vec3& v) { j = nlohmann::json::array({v.x, v.y, v.z}); }
void from_json(const nlohmann::json& j, Vec3& v) {
  if (j.is_object()) {
    v = {j.value("x", 0.0f), j.value("y", 0.0f), j.value("z", 0.0f)};
    return;
  }
  if (!j.is_array()) throw std::invalid_argument("a vector [x, y, z]");
  v = {num(j, 0, 0), num(j, 1, 0), num(j, 2, 0)};
}
void to_json(nlohmann::json& j, const Color& v) { j = nlohmann::json::array({v.r, v.g, v.b, v.a}); }
void from_json(const nlohmann::json& j, Color& v) {
  if (j.is_string()) {
    auto s = j.get<std::string>();
    if (s.empty() || s[0] != '#') throw std::invalid_argument("a colour \"#rrggbb[aa]\" or [r, g, b, a]");
    v = Color::FromHex(s.c_str());
    return;
  }
  if (!j.is_array()) throw std::invalid_argument("a colour \"#rrggbb[aa]\" or [r, g, b, a]");
  v = {num(j, 0, 1), num(j, 1, 1), num(j, 2, 1), num(j, 3, 1)};
}

}  // namespace engine
