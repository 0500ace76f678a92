/*
 * Builds the art's geometry, materials, tiling textures and scene objects in code. MeshBuilder
 * appends primitives to parallel vertex arrays and one index list; colour and placement are
 * applied as a vertex is added, so they must be set before the shapes they are meant for. Shapes
 * pass an outward direction to Tri, which fixes the winding, so their own corner order need not.
 * Build hands the collected arrays to a new mesh. The free functions below it make materials,
 * paint wood and noise pixels, and attach meshes to objects in a world.
 */
#include "art/meshes.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/random.h"

namespace content::art {

using engine::Color;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float kTwoPi = engine::math::kPi * 2;
// Texture repeats per metre on planar-mapped parts, so grain and noise keep one scale on every part.
constexpr float kUvPerMetre = 3;

// Two unit axes spanning the plane perpendicular to n (see Disc in the header for the choice).
void PlaneAxes(Vec3 n, Vec3& e1, Vec3& e2) {
  // n may have any length except zero. The result satisfies cross(e1, e2) = -n, so angles from e1
  // to e2 turn the opposite way from a right-handed frame around n.
  n = glm::normalize(n);
  // The reference must not be parallel to n, or e1 would have no length to normalise; near the x
  // axis z takes over.
  const Vec3 ref = std::fabs(n.x) > 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
  e1 = glm::normalize(ref - n * glm::dot(ref, n));
  e2 = glm::cross(e1, n);
}

// Planar uvs by the face's dominant axis: side and top faces run v along z (the length of a
// weapon part), so wood grain follows the part.
Vec2 PlanarUV(Vec3 p, Vec3 n) {
  // Only the sizes of the components are compared, so n need not be a unit vector. On a top face
  // the point (0.2, 0.1, 0.5) maps to (0.6, 1.5). Ties go to x, then y.
  const Vec3 a(std::fabs(n.x), std::fabs(n.y), std::fabs(n.z));
  if (a.x >= a.y && a.x >= a.z) return Vec2(p.y, p.z) * kUvPerMetre;
  if (a.y >= a.z) return Vec2(p.x, p.z) * kUvPerMetre;
  return Vec2(p.x, p.y) * kUvPerMetre;
}

// Shoelace sum: positive for a counter-clockwise outline, negative for a clockwise one, 0 when
// empty.
float SignedArea(const std::vector<Vec2>& poly) {
  float area = 0;
  for (size_t i = 0, n = poly.size(); i < n; ++i) {
    const Vec2 a = poly[i], b = poly[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  return area * 0.5f;
}

// Expects a, b, c counter-clockwise. A point on an edge counts as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  auto side = [](Vec2 o, Vec2 u, Vec2 q) { return (u.x - o.x) * (q.y - o.y) - (u.y - o.y) * (q.x - o.x); };
  const float d1 = side(a, b, p), d2 = side(b, c, p), d3 = side(c, a, p);
  return d1 >= 0 && d2 >= 0 && d3 >= 0;
}

// Ear clipping of a simple polygon: index triples into poly. Outlines here have a few dozen points
// at most, so the quadratic walk costs nothing.
std::vector<uint32_t> Triangulate(const std::vector<Vec2>& poly) {
  // idx holds the corners still to be cut. A simple outline of n corners yields n - 2 triangles,
  // so the eight-cornered bevel section gives 6; fewer than three corners give none.
  std::vector<uint32_t> out;
  std::vector<uint32_t> idx(poly.size());
  for (uint32_t i = 0; i < idx.size(); ++i) idx[i] = i;
  // The corner and containment tests below assume counter-clockwise order, so a clockwise outline
  // is walked backwards.
  if (SignedArea(poly) < 0) std::reverse(idx.begin(), idx.end());
  size_t guard = 0;
  while (idx.size() > 3 && guard++ < poly.size() * poly.size()) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      // Adding the size before subtracting 1 keeps the unsigned index from wrapping below zero at
      // i = 0.
      const uint32_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i], ic = idx[(i + 1) % idx.size()];
      const Vec2 a = poly[ia], b = poly[ib], c = poly[ic];
      // Equality skips straight corners too, as they would give a triangle without area.
      if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) <= 0) continue;  // reflex corner
      bool blocked = false;
      // An ear may be cut only if no other remaining corner lies in it; otherwise the triangle
      // would cover ground outside the outline.
      for (uint32_t j : idx)
        if (j != ia && j != ib && j != ic && InTriangle(poly[j], a, b, c)) {
          blocked = true;
          break;
        }
      if (blocked) continue;
      out.insert(out.end(), {ia, ib, ic});
      // Removing the ear's tip leaves a smaller polygon. The scan then restarts, because its
      // neighbours' angles have changed.
      idx.erase(idx.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;  // degenerate outline: keep what was clipped
  }
  if (idx.size() == 3) out.insert(out.end(), {idx[0], idx[1], idx[2]});
  return out;
}

}  // namespace

// ---------------------------------------------------------------- MeshBuilder

MeshBuilder& MeshBuilder::SetColor(Color color) {
  // Affects vertices added from now on; those already stored keep their colour.
  color_ = color;
  return *this;
}

// Replaces the previous placement rather than adding to it, and leaves stored vertices where they
// are. The rotation must not be zero; normalising it keeps it from scaling the shapes.
MeshBuilder& MeshBuilder::SetPlacement(Vec3 position, Quat rotation) {
  offset_ = position;
  rotation_ = glm::normalize(rotation);
  return *this;
}

// The one place where vertices are stored. It pushes to all four arrays so they stay equally long,
// and returns the index Tri needs.
uint32_t MeshBuilder::AddVertex(Vec3 position, Vec3 normal, Vec2 uv, Color color) {
  positions_.push_back(offset_ + rotation_ * position);
  // Callers may pass normals of any length. One shorter than 1e-6 has no usable direction and is
  // stored as zero instead of being divided by almost nothing.
  const float len = glm::length(normal);
  normals_.push_back(len > 1e-6f ? rotation_ * (normal / len) : Vec3(0));
  uv_.push_back(uv);
  colors_.push_back(color);
  return static_cast<uint32_t>(positions_.size() - 1);
}

uint32_t MeshBuilder::Vertex(Vec3 p, Vec3 n, Vec2 uv) { return AddVertex(p, n, uv, color_); }

void MeshBuilder::AddTriangle(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) { Tri(a, b, c, outward); }

// Stores the triangle so that cross(b - a, c - a) points along outward, swapping two corners if
// needed. outward is given in unplaced space, and only its side of the triangle matters, not its
// length.
void MeshBuilder::Tri(uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
  // Positions are stored placed; turn outward the same way before comparing.
  const Vec3 pa = positions_[a], pb = positions_[b], pc = positions_[c];
  const Vec3 n = glm::cross(pb - pa, pc - pa);
  if (glm::dot(n, rotation_ * outward) < 0) std::swap(b, c);
  triangles_.insert(triangles_.end(), {a, b, c});
}

MeshBuilder& MeshBuilder::Triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 outward) {
  // The flat normal is turned to outward's side here because Tri corrects only the index order,
  // not the normals already stored.
  const Vec3 n = glm::dot(glm::cross(b - a, c - a), outward) < 0 ? -glm::cross(b - a, c - a) : glm::cross(b - a, c - a);
  const uint32_t ia = Vertex(a, n, PlanarUV(a, n)), ib = Vertex(b, n, PlanarUV(b, n)),
                 ic = Vertex(c, n, PlanarUV(c, n));
  Tri(ia, ib, ic, outward);
  return *this;
}

// Corners must follow the outline in order, since the quad is split along a-c. The normal comes
// from a, b and c, so d should lie in their plane. Unlike the planar-mapped shapes, the uvs span 0
// to 1 whatever the size.
MeshBuilder& MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
  Vec3 n = glm::cross(b - a, c - a);
  if (glm::dot(n, outward) < 0) n = -n;
  const uint32_t ia = Vertex(a, n, {0, 0}), ib = Vertex(b, n, {0, 1}), ic = Vertex(c, n, {1, 1}),
                 id = Vertex(d, n, {1, 0});
  Tri(ia, ib, ic, outward);
  Tri(ia, ic, id, outward);
  return *this;
}

MeshBuilder& MeshBuilder::Box(Vec3 center, Vec3 size) {
  // A negative size gives the same box as its positive counterpart.
  const Vec3 h = glm::abs(size) * 0.5f;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {-1.0f, 1.0f}) {
      // Each face gets four vertices of its own, 24 in all, so that normals and uvs can break at
      // the edges and the box looks flat-sided.
      const Vec3 n = axes[axis] * sign;
      // The next two axes in cyclic order span the face; their handedness does not matter, as Tri
      // sorts out the winding.
      const Vec3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
      const Vec3 c = center + n * h[axis];
      const Vec3 du = u * h[(axis + 1) % 3], dv = v * h[(axis + 2) % 3];
      const Vec3 p[4] = {c - du - dv, c - du + dv, c + du + dv, c + du - dv};
      uint32_t id[4];
      for (int k = 0; k < 4; ++k) id[k] = Vertex(p[k], n, PlanarUV(p[k], n));
      Tri(id[0], id[1], id[2], n);
      Tri(id[0], id[2], id[3], n);
    }
  return *this;
}

// Cuts the four edges that run along z; the edges around the two end faces stay sharp.
MeshBuilder& MeshBuilder::BevelBox(Vec3 center, Vec3 size, float bevel) {
  const Vec3 h = glm::abs(size) * 0.5f;
  // The limit keeps at least a third of the shorter side flat: for 0.06 x 0.03 the half-sizes are
  // 0.03 and 0.015, so the bevel stops at 0.01.
  const float b = std::clamp(bevel, 0.0f, std::min(h.x, h.y) * 2 / 3);
  if (b <= 0) return Box(center, size);
  // Octagonal section in x-y, counter-clockwise.
  const std::vector<Vec2> section = {{h.x - b, -h.y}, {h.x, -h.y + b}, {h.x, h.y - b},   {h.x - b, h.y},
                                     {-h.x + b, h.y}, {-h.x, h.y - b}, {-h.x, -h.y + b}, {-h.x + b, -h.y}};
  const size_t n = section.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = section[i], c = section[(i + 1) % n];
    const Vec2 mid = (a + c) * 0.5f;
    const Vec3 out(mid.x, mid.y, 0);
    const Vec3 nrm = glm::normalize(Vec3(c.y - a.y, -(c.x - a.x), 0));
    // The section is convex around its centre, so the direction to the edge's middle is enough to
    // tell outside from inside.
    const Vec3 faceN = glm::dot(nrm, out) < 0 ? -nrm : nrm;
    const Vec3 p[4] = {center + Vec3(a, -h.z), center + Vec3(a, h.z), center + Vec3(c, h.z), center + Vec3(c, -h.z)};
    uint32_t id[4];
    // Mapped relative to the centre, so moving the box does not slide the texture across it.
    for (int k = 0; k < 4; ++k) id[k] = Vertex(p[k], faceN, PlanarUV(p[k] - center, faceN));
    Tri(id[0], id[1], id[2], faceN);
    Tri(id[0], id[2], id[3], faceN);
  }
  // One triangulation serves both ends. Its indices count section corners, so adding base turns
  // them into vertex indices.
  const std::vector<uint32_t> tris = Triangulate(section);
  for (float sign : {-1.0f, 1.0f}) {
    const Vec3 faceN(0, 0, sign);
    const auto base = static_cast<uint32_t>(positions_.size());
    for (Vec2 s : section) Vertex(center + Vec3(s, h.z * sign), faceN, s * kUvPerMetre);
    for (size_t t = 0; t < tris.size(); t += 3) Tri(base + tris[t], base + tris[t + 1], base + tris[t + 2], faceN);
  }
  return *this;
}

// The side of a cone from a (radius ra) to b (radius rb); facing -1 turns it inwards (a bore).
void MeshBuilder::Wall(Vec3 a, Vec3 b, float ra, float rb, int sides, float facing) {
  // Callers make sure that a and b differ and that sides is at least 3; both are divided by here.
  const Vec3 d = b - a;
  const float len = glm::length(d);
  const Vec3 axis = d / len;
  Vec3 e1, e2;
  PlaneAxes(axis, e1, e2);
  const auto base = static_cast<uint32_t>(positions_.size());
  // The first column is repeated at the end, because the seam needs u = 0 and u = 1 at the same
  // place.
  for (int s = 0; s <= sides; ++s) {
    const float t = static_cast<float>(s) / static_cast<float>(sides);
    const float ang = kTwoPi * t;
    const Vec3 radial = e1 * std::cos(ang) + e2 * std::sin(ang);
    // Perpendicular to the slope, so light follows a taper. With ra = 2, rb = 1 and len = 1 the
    // normal leans 45 degrees towards b; equal radii leave it purely radial.
    const Vec3 n = (radial * len + axis * (ra - rb)) * facing;
    Vertex(a + radial * ra, n, {t, 0});
    Vertex(b + radial * rb, n, {t, len * kUvPerMetre});
  }
  for (int s = 0; s < sides; ++s) {
    const uint32_t i0 = base + static_cast<uint32_t>(s) * 2;
    const float ang = kTwoPi * (static_cast<float>(s) + 0.5f) / static_cast<float>(sides);
    const Vec3 out = (e1 * std::cos(ang) + e2 * std::sin(ang)) * facing;
    // A radius of zero puts two corners of one triangle at the same point, so that triangle is
    // left out and the other one forms the tip.
    if (ra > 0) Tri(i0, i0 + 1, i0 + 2, out);
    if (rb > 0) Tri(i0 + 1, i0 + 3, i0 + 2, out);
  }
}

MeshBuilder& MeshBuilder::Cone(Vec3 a, Vec3 b, float ra, float rb, int sides, bool caps) {
  sides = std::max(sides, 3);
  // Without length there is no axis to normalise, so nothing is added, not even the caps.
  if (glm::length(b - a) < 1e-6f) return *this;
  Wall(a, b, ra, rb, sides, 1);
  if (caps) {
    const Vec3 axis = glm::normalize(b - a);
    // For -axis PlaneAxes keeps e1 and flips e2, so this cap's rim points still coincide with the
    // wall's. The cap has vertices of its own, which keeps the edge sharp.
    if (ra > 0) Disc(a, -axis, ra, sides);
    if (rb > 0) Disc(b, axis, rb, sides);
  }
  return *this;
}

MeshBuilder& MeshBuilder::Cylinder(Vec3 a, Vec3 b, float radius, int sides, bool caps) {
  return Cone(a, b, radius, radius, sides, caps);
}

MeshBuilder& MeshBuilder::Tube(Vec3 a, Vec3 b, float outer, float inner, int sides) {
  // Keeps a thin wall even if inner is passed as large as outer: with outer 0.02 the bore stops at
  // 0.01998.
  inner = std::clamp(inner, 0.0f, outer * 0.999f);
  sides = std::max(sides, 3);
  const Vec3 d = b - a;
  const float len = glm::length(d);
  if (len < 1e-6f) return *this;
  Wall(a, b, outer, outer, sides, 1);
  // The facing of -1 turns normals and winding towards the axis, so the bore is visible from
  // inside.
  Wall(a, b, inner, inner, sides, -1);
  const Vec3 axis = d / len;
  Vec3 e1, e2;
  // The same axis as in Wall gives the same e1 and e2, so the ring faces meet the walls' rims
  // exactly.
  PlaneAxes(axis, e1, e2);
  // Ring faces at both ends.
  for (int end = 0; end < 2; ++end) {
    const Vec3 c = end ? b : a;
    const Vec3 n = end ? axis : -axis;
    const auto ring = static_cast<uint32_t>(positions_.size());
    for (int s = 0; s <= sides; ++s) {
      const float t = static_cast<float>(s) / static_cast<float>(sides);
      const Vec3 radial = e1 * std::cos(kTwoPi * t) + e2 * std::sin(kTwoPi * t);
      Vertex(c + radial * outer, n, {t, 1});
      Vertex(c + radial * inner, n, {t, 0});
    }
    for (int s = 0; s < sides; ++s) {
      const uint32_t i0 = ring + static_cast<uint32_t>(s) * 2;
      Tri(i0, i0 + 1, i0 + 2, n);
      Tri(i0 + 1, i0 + 3, i0 + 2, n);
    }
  }
  return *this;
}

// A fan around a centre vertex. normal may have any length but zero.
MeshBuilder& MeshBuilder::Disc(Vec3 center, Vec3 normal, float radius, int sides) {
  sides = std::max(sides, 3);
  Vec3 e1, e2;
  PlaneAxes(normal, e1, e2);
  const Vec3 n = glm::normalize(normal);
  const uint32_t c = Vertex(center, n, {0.5f, 0.5f});
  const auto rim = static_cast<uint32_t>(positions_.size());
  // No repeated seam vertex is needed, as the uvs come from cosine and sine and close on
  // themselves; the modulo below joins the last side to the first.
  for (int s = 0; s < sides; ++s) {
    const float ang = kTwoPi * static_cast<float>(s) / static_cast<float>(sides);
    const float cx = std::cos(ang), sy = std::sin(ang);
    Vertex(center + (e1 * cx + e2 * sy) * radius, n, {0.5f + 0.5f * cx, 0.5f + 0.5f * sy});
  }
  for (int s = 0; s < sides; ++s)
    Tri(c, rim + static_cast<uint32_t>(s), rim + static_cast<uint32_t>((s + 1) % sides), n);
  return *this;
}

MeshBuilder& MeshBuilder::RoundRect(Vec3 center, Vec3 normal, Vec2 size, float radius, int cornerSegments) {
  // size.x runs along e1 and size.y along e2, so PlaneAxes decides how the rectangle lies: for a
  // normal of +z they are +x and -y.
  Vec3 e1, e2;
  PlaneAxes(normal, e1, e2);
  const Vec3 n = glm::normalize(normal);
  const Vec2 h = glm::abs(size) * 0.5f;
  if (h.x <= 0 || h.y <= 0) return *this;
  // At most half the shorter side: a larger radius gives a pill shape, or a circle when both sides
  // are equal.
  const float r = std::clamp(radius, 0.0f, std::min(h.x, h.y));
  cornerSegments = std::max(cornerSegments, 1);
  std::vector<Vec2> outline;
  const Vec2 corners[4] = {{h.x - r, h.y - r}, {-h.x + r, h.y - r}, {-h.x + r, -h.y + r}, {h.x - r, -h.y + r}};
  // Each corner sweeps its own quarter turn, ends included, so 4 segments give 20 outline points.
  // The straight sides appear where one corner's last point joins the next one's first.
  for (int q = 0; q < 4; ++q)
    for (int s = 0; s <= cornerSegments; ++s) {
      const float ang = engine::math::kPi * 0.5f *
                        (static_cast<float>(q) + static_cast<float>(s) / static_cast<float>(cornerSegments));
      outline.push_back(corners[q] + Vec2(std::cos(ang), std::sin(ang)) * r);
    }
  const uint32_t c = Vertex(center, n, {0.5f, 0.5f});
  const auto rim = static_cast<uint32_t>(positions_.size());
  for (Vec2 p : outline) Vertex(center + e1 * p.x + e2 * p.y, n, {0.5f + 0.5f * p.x / h.x, 0.5f + 0.5f * p.y / h.y});
  const auto count = static_cast<uint32_t>(outline.size());
  // A fan from the centre can fill the outline because a rounded rectangle is convex.
  for (uint32_t s = 0; s < count; ++s) Tri(c, rim + s, rim + (s + 1) % count, n);
  return *this;
}

MeshBuilder& MeshBuilder::Sphere(Vec3 center, float radius, int rings, int sides, bool inward) {
  rings = std::max(rings, 2);
  sides = std::max(sides, 3);
  const auto base = static_cast<uint32_t>(positions_.size());
  // Rows run from the pole at -y to the one at +y. The pole rows and the seam column keep repeated
  // vertices for their uvs, so 8 rings and 12 sides make 9 x 13 = 117.
  for (int r = 0; r <= rings; ++r) {
    const float lat = engine::math::kPi * (static_cast<float>(r) / static_cast<float>(rings) - 0.5f);
    for (int s = 0; s <= sides; ++s) {
      const float lon = kTwoPi * static_cast<float>(s) / static_cast<float>(sides);
      const Vec3 dir(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
      Vertex(center + dir * radius, inward ? -dir : dir,
             {static_cast<float>(s) / static_cast<float>(sides), static_cast<float>(r) / static_cast<float>(rings)});
    }
  }
  const auto row = static_cast<uint32_t>(sides + 1);
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < sides; ++s) {
      const uint32_t i0 = base + static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
      // The direction through the middle of the cell tells Tri which side is outside; inward flips
      // it along with the normals.
      const float lat = engine::math::kPi * ((static_cast<float>(r) + 0.5f) / static_cast<float>(rings) - 0.5f);
      const float lon = kTwoPi * (static_cast<float>(s) + 0.5f) / static_cast<float>(sides);
      Vec3 out(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
      if (inward) out = -out;
      if (r > 0) Tri(i0, i0 + 1, i0 + row, out);  // the pole rows would make slivers of zero area
      if (r < rings - 1) Tri(i0 + 1, i0 + row + 1, i0 + row, out);
    }
  return *this;
}

// A profile point is (distance along axis, radius), and its order decides the facing: sections
// running forward along the axis face away from it, sections running back face towards it, as in a
// bore. Fewer than two points add nothing.
MeshBuilder& MeshBuilder::Lathe(Vec3 origin, Vec3 axis, const std::vector<Vec2>& profile, int sides) {
  sides = std::max(sides, 3);
  if (glm::length(axis) < 1e-6f) return *this;
  const Vec3 ax = glm::normalize(axis);
  Vec3 e1, e2;
  PlaneAxes(ax, e1, e2);
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    const Vec2 p0 = profile[i], p1 = profile[i + 1];
    // A section lying on the axis itself has no surface.
    if (p0.y <= 0 && p1.y <= 0) continue;
    const float dt = p1.x - p0.x, dr = p1.y - p0.y;
    if (std::fabs(dt) < 1e-7f && std::fabs(dr) < 1e-7f) continue;
    // Sections do not share vertices, so the profile's corners stay sharp while the shape is
    // smooth around the axis.
    const auto base = static_cast<uint32_t>(positions_.size());
    for (int s = 0; s <= sides; ++s) {
      const float t = static_cast<float>(s) / static_cast<float>(sides);
      const Vec3 radial = e1 * std::cos(kTwoPi * t) + e2 * std::sin(kTwoPi * t);
      // The section's direction turned by a quarter. For a flat step, where dt is 0, it points
      // along +axis if the radius shrinks and along -axis if it grows.
      const Vec3 n = ax * (-dr) + radial * dt;
      Vertex(origin + ax * p0.x + radial * p0.y, n, {t, p0.x * kUvPerMetre});
      Vertex(origin + ax * p1.x + radial * p1.y, n, {t, p1.x * kUvPerMetre});
    }
    for (int s = 0; s < sides; ++s) {
      const uint32_t i0 = base + static_cast<uint32_t>(s) * 2;
      const float ang = kTwoPi * (static_cast<float>(s) + 0.5f) / static_cast<float>(sides);
      const Vec3 out = ax * (-dr) + (e1 * std::cos(ang) + e2 * std::sin(ang)) * dt;
      if (p0.y > 0) Tri(i0, i0 + 1, i0 + 2, out);
      if (p1.y > 0) Tri(i0 + 1, i0 + 3, i0 + 2, out);
    }
  }
  return *this;
}

// Outline points are (z, y), not (y, z), and either winding is accepted. Fewer than three points
// or no thickness add nothing.
MeshBuilder& MeshBuilder::Extrude(const std::vector<Vec2>& outlineZY, float x0, float x1) {
  const size_t n = outlineZY.size();
  if (n < 3 || x0 == x1) return *this;
  // Sorted so that x0 is the -x end; the choice of faceN below relies on it.
  if (x0 > x1) std::swap(x0, x1);
  // Sides: one flat quad per outline edge, turned away from the outline's inside.
  const float winding = SignedArea(outlineZY) >= 0 ? 1.0f : -1.0f;
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = outlineZY[i], b = outlineZY[(i + 1) % n];
    const Vec2 e = b - a;
    // A repeated point gives an edge without a direction, so it gets no side face.
    if (glm::length(e) < 1e-7f) continue;
    // Outline (z, y) counter-clockwise: the outside of edge e is on its right, (e.y, -e.x).
    const Vec2 out2 = Vec2(e.y, -e.x) * winding;
    // Back from (z, y) to 3D. In a counter-clockwise outline the edge from (0, 0) to (1, 0) has
    // out2 = (0, -1), so the face looks down, along -y.
    const Vec3 out(0, out2.y, out2.x);
    const Vec3 p[4] = {{x0, a.y, a.x}, {x1, a.y, a.x}, {x1, b.y, b.x}, {x0, b.y, b.x}};
    uint32_t id[4];
    for (int k = 0; k < 4; ++k) id[k] = Vertex(p[k], out, PlanarUV(p[k], out));
    Tri(id[0], id[1], id[2], out);
    Tri(id[0], id[2], id[3], out);
  }
  const std::vector<uint32_t> tris = Triangulate(outlineZY);
  // Both ends reuse the same triangles; Tri turns them to faceN, so the outline's winding does not
  // matter here either.
  for (float x : {x0, x1}) {
    const Vec3 faceN(x == x0 ? -1.0f : 1.0f, 0, 0);
    const auto base = static_cast<uint32_t>(positions_.size());
    for (Vec2 p : outlineZY) Vertex({x, p.y, p.x}, faceN, Vec2(p.y, p.x) * kUvPerMetre);
    for (size_t t = 0; t < tris.size(); t += 3) Tri(base + tris[t], base + tris[t + 1], base + tris[t + 2], faceN);
  }
  return *this;
}

// Leaves the builder unchanged, so more shapes can be added and another mesh built that includes
// the earlier ones.
std::shared_ptr<engine::Mesh> MeshBuilder::Build(std::string name) const {
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = std::move(name);
  mesh->SetGeometry(positions_, colors_, uv_, triangles_, normals_);
  return mesh;
}

std::shared_ptr<engine::Mesh> BoxMesh(Vec3 size, Color color) {
  return MeshBuilder().SetColor(color).Box(Vec3(0), size).Build("Box");
}

std::shared_ptr<engine::Mesh> QuadMesh(Vec2 size, Vec3 right, Vec3 up, Vec2 uvScale) {
  const Vec3 r = right * (size.x * 0.5f), u = up * (size.y * 0.5f);
  // Used as it is, without normalising, so right and up should be perpendicular unit vectors.
  const Vec3 n = -glm::cross(right, up);
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->name = "Quad";
  // -r-u, -r+u, r+u winds clockwise seen from the side -cross(right, up) points to.
  mesh->SetGeometry({-r - u, -r + u, r + u, r - u}, {},
                    {{0, 0}, {0, uvScale.y}, {uvScale.x, uvScale.y}, {uvScale.x, 0}}, {0, 1, 2, 0, 2, 3}, {n, n, n, n});
  return mesh;
}

// ---------------------------------------------------------------- materials

std::shared_ptr<engine::Material> MakeMaterial(const std::string& name, Color color, engine::Material::Shading shading,
                                               std::shared_ptr<engine::TextureBase> texture, bool vertexColors) {
  auto m = std::make_shared<engine::Material>();
  m->name = name;
  m->color = color;
  m->shading = shading;
  m->mainTexture = std::move(texture);
  m->vertexColors = vertexColors;
  return m;
}

std::shared_ptr<engine::Material> MetalMaterial(const std::string& name, Color color, float metallic) {
  auto m = MakeMaterial(name, color, engine::Material::Shading::Lit, nullptr, true);
  m->SetFloat("_Metallic", metallic);
  return m;
}

std::shared_ptr<engine::Material> WoodMaterial(const std::string& name, Color color) {
  // Blue is reduced more than red, so the grain lines are warmer as well as darker than the wood.
  const Color dark{color.r * 0.62f, color.g * 0.55f, color.b * 0.5f, 1};
  // The material's colour is white because the texture already carries both wood tones. The seed
  // depends on the name's length alone: six letters give 6 * 7919 + 17 = 47531, and names of equal
  // length share a grain pattern.
  auto m = MakeMaterial(name, Color::White(), engine::Material::Shading::Lit,
                        WoodGrainTexture(32, 128, color, dark, static_cast<uint32_t>(name.size()) * 7919u + 17u), true);
  m->SetFloat("_Metallic", 0.05f);
  return m;
}

std::shared_ptr<engine::Material> PolymerMaterial(const std::string& name, Color color) {
  auto m = MakeMaterial(name, color, engine::Material::Shading::Lit, nullptr, true);
  m->SetFloat("_Metallic", 0.1f);
  return m;
}

std::shared_ptr<engine::Material> GlowMaterial(const std::string& name, Color color) {
  // Unlit shading, so the colour does not depend on the scene's lights.
  return MakeMaterial(name, color, engine::Material::Shading::Unlit, nullptr, true);
}

std::shared_ptr<engine::Texture> WoodGrainTexture(int width, int height, Color base, Color dark, uint32_t seed) {
  width = std::max(width, 4);
  height = std::max(height, 4);
  engine::Random random(seed);
  // A few sine layers across the grain, bent slowly along it: rings seen on a sawn face.
  float freq[3], phase[3], bend[3];
  for (int k = 0; k < 3; ++k) {
    // Later layers are finer: 3 to 9 cycles across the width for the first, 9 to 27 for the third.
    // Rounding to whole cycles when they are used makes the left and right edges match.
    freq[k] = random.Range(3.0f, 9.0f) * static_cast<float>(k + 1);
    phase[k] = random.Range(0.0f, kTwoPi);
    bend[k] = random.Range(0.5f, 2.0f);
  }
  auto tex = std::make_shared<engine::Texture>(width, height, base);
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(width),
                  v = static_cast<float>(y) / static_cast<float>(height);
      float g = 0;
      for (int k = 0; k < 3; ++k)
        // Whole cycles along v so the texture repeats without a seam.
        g += std::sin(kTwoPi * std::round(freq[k]) * u + phase[k] +
                      0.6f * std::sin(kTwoPi * bend[k] * std::round(1 + bend[k]) * v));
      // Three sines add up to between -3 and 3, so dividing by 6 and adding 0.5 fills 0 to 1.
      const float t = std::clamp(0.5f + g / 6.0f, 0.0f, 1.0f);
      // Squaring favours the base colour: the midpoint 0.5 falls to 0.25, which leaves the dark
      // lines narrow.
      const float streak = t * t * (0.75f + 0.25f * random.Value());
      const Color c = engine::math::Lerp(base, dark, streak);
      // Four bytes per pixel, row after row; the loops fill the whole buffer before it is handed
      // over.
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
      rgba[i] = engine::ToByte(c.r), rgba[i + 1] = engine::ToByte(c.g), rgba[i + 2] = engine::ToByte(c.b),
      rgba[i + 3] = 255;
    }
  tex->SetPixels(std::move(rgba));
  tex->wrapMode = engine::WrapMode::Repeat;
  return tex;
}

std::shared_ptr<engine::Texture> NoiseTexture(int size, Color a, Color b, uint32_t seed) {
  size = std::max(size, 4);
  engine::Random random(seed);
  // Value noise on a coarse lattice, wrapped so the tile repeats, plus a little fine grain.
  constexpr int kLattice = 8;
  float lattice[kLattice][kLattice];
  for (auto& row : lattice)
    for (float& v : row) v = random.Value();
  auto tex = std::make_shared<engine::Texture>(size, size, a);
  std::vector<uint8_t> rgba(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // Pixel to lattice position: at size 64 a cell is 8 pixels wide, so x = 12 gives 1.5,
      // halfway between lattice columns 1 and 2.
      const float fx = static_cast<float>(x) * kLattice / static_cast<float>(size);
      const float fy = static_cast<float>(y) * kLattice / static_cast<float>(size);
      const int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
      const float tx = fx - static_cast<float>(x0), ty = fy - static_cast<float>(y0);
      // Smoothstep flattens the blend at the lattice points, which hides the grid that straight
      // interpolation would show: 0.25 becomes about 0.16, while 0.5 stays 0.5.
      const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
      // In the last cell x0 + 1 is 8 and wraps to column 0, so opposite edges of the tile match.
      auto at = [&](int i, int j) { return lattice[j % kLattice][i % kLattice]; };
      const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
      const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
      // Four fifths smooth noise and one fifth per-pixel grain.
      const float t = std::clamp((top + (bottom - top) * sy) * 0.8f + random.Value() * 0.2f, 0.0f, 1.0f);
      const Color c = engine::math::Lerp(a, b, t);
      const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4;
      rgba[i] = engine::ToByte(c.r), rgba[i + 1] = engine::ToByte(c.g), rgba[i + 2] = engine::ToByte(c.b),
      rgba[i + 3] = 255;
    }
  tex->SetPixels(std::move(rgba));
  tex->wrapMode = engine::WrapMode::Repeat;
  return tex;
}

// ---------------------------------------------------------------- objects

engine::GameObject* MeshObject(engine::World& world, const std::string& name, std::shared_ptr<engine::Mesh> mesh,
                               std::shared_ptr<engine::Material> material, Vec3 position, engine::Transform* parent,
                               Quat rotation) {
  engine::GameObject* go = world.CreateObject(name, parent);
  // Position and rotation are local, so they are relative to the parent.
  go->transform().SetLocalPosition(position);
  go->transform().SetLocalRotation(rotation);
  go->AddComponent<engine::MeshFilter>()->sharedMesh = std::move(mesh);
  go->AddComponent<engine::MeshRenderer>()->sharedMaterial = std::move(material);
  return go;
}

engine::GameObject* MarkerObject(engine::World& world, const std::string& name, engine::Transform& parent,
                                 Vec3 position, Quat rotation) {
  // Gets no mesh components, so it marks a place and a direction under parent without drawing
  // anything.
  engine::GameObject* go = world.CreateObject(name, &parent);
  go->transform().SetLocalPosition(position);
  go->transform().SetLocalRotation(rotation);
  return go;
}

// Depth first, starting with root itself, so it can return root. If a name occurs more than once,
// the first in child order wins, and a whole branch is searched before the next sibling. Returns
// null if nothing matches.
engine::GameObject* FindChild(engine::GameObject& root, const std::string& name) {
  if (root.name() == name) return &root;
  for (engine::Transform* child : root.transform().children())
    if (engine::GameObject* found = FindChild(child->gameObject(), name)) return found;
  return nullptr;
}

}  // namespace content::art
