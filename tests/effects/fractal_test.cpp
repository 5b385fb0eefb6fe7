// The fractal volumes on the processor: Julia texels against an independent quaternion
// evaluation, the volume the same on any number of threads, the slice quad, the slices' depths
// and texture coordinates, and the rotation that turns slices towards the viewer.
#include "effects/fractal/fractal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/error.h"
#include "effects/binding_table.h"
#include "effects/fractal/slice_bounds.h"

namespace zarvo::effects {
namespace {

// A quaternion and its Hamilton product, written independently of the effect's expanded square.
struct Quaternion {
  double w, x, y, z;
};
Quaternion operator*(const Quaternion& p, const Quaternion& q) {
  return {
      p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z, p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
      p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x, p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w};
}
double norm2(const Quaternion& q) {
  return q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
}

struct Reference {
  bool inside;    // no iterate left the radius 2
  double margin;  // the closest any iterate came to the squared radius 4
};

// Texel (x, y, z) of an n-edged volume: q0 = ((z - n/2) / (n/4); (y - n/2) / (n/4), (x - n/2) /
// (n/4), 0), iterated q <- q^2 + c.
Reference reference(int x, int y, int z, int n, int iterations, const JuliaConstant& c) {
  const float e = float(n / 4);
  const int h = n / 2;
  Quaternion q{float(z - h) / e, float(y - h) / e, double(x - h) / double(e), 0};
  Reference r{true, 1e9};
  for (int it = 0; it < iterations; ++it) {
    const Quaternion s = q * q;
    q = {s.w + c.a, s.x + c.b, s.y + c.c, s.z + c.d};
    r.margin = std::min(r.margin, std::abs(norm2(q) - 4));
    if (norm2(q) > 4) {
      r.inside = false;
      break;
    }
  }
  return r;
}

const JuliaConstant kFractal = volume_recipe(volume_fractal).constant;

TEST(JuliaVolume, TexelsAtKnownPointsAgreeWithTheQuaternionIteration) {
  struct Case {
    const char* what;
    int x, y, z, n;
    VolumeRoutine* routine;
    bool inside;
  };
  const Case cases[] = {
      // The middle of the volume is q0 = 0: its orbit under c = -0.2 + 0.8i stays bounded.
      {"centre, 4DFractal", 128, 128, 128, 256, volume_fractal, true},
      {"centre, 3DBrain", 128, 128, 128, 256, volume_brain, true},
      {"centre, Small_4DFractal_1", 32, 32, 32, 64, volume_small_1, true},
      // The corner (-2; -2, -2, 0) is far outside the set.
      {"corner", 0, 0, 0, 256, volume_fractal, false},
      {"last corner", 255, 255, 255, 256, volume_fractal, false},
      // q0 = (0; 0, 1.5, 0) lies inside the radius 2, yet its first iterate
      // (-0.2 - 2.25; 0.8, 0, 0) already has a squared norm of 6.64: the texel is 0.
      {"first iterate already outside", 128 + 96, 128, 128, 256, volume_fractal, false},
      // q0 = (1.5; 0, 0, 0) iterates to (2.05; 0.8, 0, 0), norm^2 4.84: out at once as well.
      {"real axis at 1.5", 128, 128, 128 + 96, 256, volume_fractal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const VolumeRecipe recipe = volume_recipe(c.routine);
    const Reference r = reference(c.x, c.y, c.z, c.n, recipe.iterations, recipe.constant);
    ASSERT_EQ(r.inside, c.inside) << "the reference disagrees with the case";
    ASSERT_GT(r.margin, 1e-6) << "a point on the boundary cannot tell two evaluations apart";
    EXPECT_EQ(julia_texel(c.x, c.y, c.z, c.n, recipe.iterations, recipe.constant),
              c.inside ? 255 : 0);
  }
}

TEST(JuliaVolume, EveryTexelOfEachRoutinesVolumeAgreesWithTheQuaternionIteration) {
  // Small volumes of every routine's constant; a texel whose orbit grazes the radius (within
  // 1e-9) may round either way between two orders of the same sums and is not compared.
  constexpr int n = 24;
  for (VolumeRoutine* routine : {volume_fractal, volume_small_1, volume_small_2, volume_brain}) {
    const VolumeRecipe recipe = volume_recipe(routine);
    std::vector<uint8_t> voxels(n * n * n);
    julia_volume(voxels, recipe.iterations, recipe.constant, n);
    int compared = 0, inside = 0;
    for (int z = 0; z < n; ++z) {
      for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
          const Reference r = reference(x, y, z, n, recipe.iterations, recipe.constant);
          if (r.margin < 1e-9) continue;
          ++compared;
          inside += r.inside;
          ASSERT_EQ(voxels[size_t(x + y * n + z * n * n)], r.inside ? 255 : 0)
              << "texel " << x << " " << y << " " << z << ", " << recipe.iterations
              << " iterations";
        }
      }
    }
    EXPECT_GT(compared, n * n * n - 10);
    EXPECT_GT(inside, 0);  // every volume shows something
  }
}

TEST(JuliaVolume, FewerIterationsLeaveTheSetFuller) {
  // Small_4DFractal_1's 10 iterations against 300 for its constant: far more texels inside.
  constexpr int n = 64;
  const JuliaConstant c = volume_recipe(volume_small_1).constant;
  std::vector<uint8_t> ten(n * n * n), many(n * n * n);
  julia_volume(ten, 10, c, n);
  julia_volume(many, 300, c, n);
  auto count = [](const std::vector<uint8_t>& v) {
    size_t k = 0;
    for (uint8_t b : v) k += b == 255;
    return k;
  };
  EXPECT_GT(count(ten), 3 * count(many));
  for (size_t i = 0; i < ten.size(); ++i) {
    ASSERT_TRUE(ten[i] == 0 || ten[i] == 255);
    ASSERT_GE(ten[i], many[i]) << "a texel inside after 300 iterations is inside after 10";
  }
}

TEST(JuliaVolume, TheVolumeIsTheSameBytesOnAnyNumberOfThreads) {
  // The real largest volume: 256^3 texels and 300 iterations, on every processor and on one.
  constexpr size_t n = 256;
  std::vector<uint8_t> all(n * n * n, 7), one(n * n * n, 9);
  julia_volume(all, 300, kFractal, int(n));
  julia_volume(one, 300, kFractal, int(n), 1);
  EXPECT_TRUE(all == one);
  // Thread counts that do not divide the slices, and more threads than slices.
  constexpr int m = 20;
  std::vector<uint8_t> single(m * m * m);
  julia_volume(single, 300, kFractal, m, 1);
  for (int threads : {2, 3, 7, 64}) {
    std::vector<uint8_t> v(m * m * m, 1);
    julia_volume(v, 300, kFractal, m, threads);
    EXPECT_TRUE(v == single) << threads << " threads";
  }
}

TEST(JuliaVolume, RefusesEdgesAndBuffersThatDoNotFit) {
  std::vector<uint8_t> v(8);
  EXPECT_THROW(julia_volume(v, 10, kFractal, 0), core::DemoError);
  EXPECT_THROW(julia_volume(v, 10, kFractal, -2), core::DemoError);
  EXPECT_THROW(julia_volume(v, 10, kFractal, 3), core::DemoError);  // 27 bytes wanted
  EXPECT_THROW(julia_volume(v, 10, kFractal, kJuliaMaxEdge + 1), core::DemoError);
  // No iteration at all leaves nothing inside; an edge of 2 has the texel at the centre.
  julia_volume(v, 0, kFractal, 2);
  for (uint8_t b : v) EXPECT_EQ(b, 0);
  julia_volume(v, 1, kFractal, 2);
  EXPECT_EQ(v[1 + 2 + 4], 255);  // q0 = 0: the first iterate is c itself, inside
}

TEST(FractalRows, TheFourRowsCarryTheirRoutineEdgeSlicesAndColours) {
  struct Case {
    const char* name;
    VolumeRoutine* routine;
    int edge, slices;
    float diffuse[3], specular[2];
  };
  const Case cases[] = {
      {"4DFractal", volume_fractal, 256, 50, {0.5f, 0.5f, 0.5f}, {0.04f, 0.4f}},
      {"Small_4DFractal_1", volume_small_1, 64, 35, {0.5f, 0.5f, 0.5f}, {0.05f, 0.7f}},
      {"Small_4DFractal_2", volume_small_2, 64, 35, {0.5f, 0.5f, 0.5f}, {0.02f, 0}},
      {"3DBrain", volume_brain, 256, 50, {0.2f, 0.5f, 0.8f}, {0.05f, 0.7f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BindingRow* row = binding_row_find(c.name);
    ASSERT_NE(row, nullptr);
    content::EffectInstance slot;
    binding_row_apply(*row, slot);
    EXPECT_EQ(slot.kind, content::EFFECT_IN_OBJECT_PASS);
    EXPECT_EQ(effect_variant_of<VolumeRoutine>(slot), c.routine);
    EXPECT_STREQ(slot.file_name, "");
    EXPECT_EQ(slot.param[1].as_int(), c.edge);
    EXPECT_EQ(slot.param[38].as_int(), c.slices);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(slot.param[40 + k].as_float(), c.diffuse[k]);
    EXPECT_EQ(slot.param[43].bits, 0u);
    EXPECT_EQ(slot.param[44].as_float(), c.specular[0]);
    EXPECT_EQ(slot.param[45].as_float(), c.specular[1]);
    EXPECT_EQ(slot.param[0].bits, 0u);  // the texture name, filled by the setup
  }
  struct Recipe {
    VolumeRoutine* routine;
    int iterations;
    JuliaConstant c;
  };
  const Recipe recipes[] = {{volume_fractal, 300, {-0.2, 0.8, 0, 0}},
                            {volume_small_1, 10, {-0.125, -0.256, 0.847, 0.0895}},
                            {volume_small_2, 25, {-0.45, -0.447, 0.181, 0.306}},
                            {volume_brain, 35, {-0.162, 0.163, 0.56, -0.599}}};
  for (const Recipe& r : recipes) {
    const VolumeRecipe got = volume_recipe(r.routine);
    EXPECT_EQ(got.iterations, r.iterations);
    EXPECT_EQ(got.constant.a, r.c.a);
    EXPECT_EQ(got.constant.b, r.c.b);
    EXPECT_EQ(got.constant.c, r.c.c);
    EXPECT_EQ(got.constant.d, r.c.d);
  }
}

TEST(FractalSlices, TheQuadIsAFiveByFiveGridOfSixteenQuads) {
  const SliceQuad q = slice_quad();
  // Vertex row x 5 + column: x from the column, y from the row, all at z = -0.5.
  struct Vertex {
    int index;
    float x, y;
  };
  for (const Vertex v : {Vertex{0, -0.5f, -0.5f}, Vertex{1, -0.25f, -0.5f}, Vertex{4, 0.5f, -0.5f},
                         Vertex{5, -0.5f, -0.25f}, Vertex{12, 0, 0}, Vertex{24, 0.5f, 0.5f}}) {
    EXPECT_EQ(q.vertices[v.index * 3], v.x) << v.index;
    EXPECT_EQ(q.vertices[v.index * 3 + 1], v.y) << v.index;
  }
  for (int i = 0; i < kSliceVertices; ++i) EXPECT_EQ(q.vertices[i * 3 + 2], -0.5f);
  // Quad (l, k) = (5l + k, 5l + k + 1, 5l + k + 6, 5l + k + 5), in l-major order.
  const uint16_t first[4] = {0, 1, 6, 5}, second[4] = {1, 2, 7, 6}, last[4] = {18, 19, 24, 23};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(q.indices[c], first[c]);
    EXPECT_EQ(q.indices[4 + c], second[c]);
    EXPECT_EQ(q.indices[60 + c], last[c]);
  }
  EXPECT_EQ(q.indices[16], 5);  // quad (1, 0) starts the second row of quads
}

TEST(FractalSlices, SlicesSpanTheVolumeDepthAndSampleItThroughTheVolumeMatrix) {
  struct Depth {
    int i, m;
    float z;
  };
  for (const Depth d : {Depth{0, 50, -0.5f}, Depth{49, 50, 0.5f}, Depth{0, 35, -0.5f},
                        Depth{34, 35, 0.5f}, Depth{1, 3, 0}, Depth{1, 5, -0.25f}}) {
    EXPECT_FLOAT_EQ(slice_depth(d.i, d.m), d.z) << d.i << " of " << d.m;
  }
  EXPECT_EQ(slice_depth(0, 1), 0);  // one slice: the middle, not a division by zero

  // V = translation (0.5, 0.5, 0.5) x scale 0.65, column-major: a slice vertex (x, y, -0.5) of
  // slice i reads the volume at 0.5 + 0.65 (x, y, z_i).
  float v[16] = {0.65f, 0, 0, 0, 0, 0.65f, 0, 0, 0, 0, 0.65f, 0, 0.5f, 0.5f, 0.5f, 1};
  struct Sample {
    float x, y;
    int i, m;
    float s, t, r;
  };
  const Sample samples[] = {
      {-0.5f, -0.5f, 0, 50, 0.175f, 0.175f, 0.175f},  // first slice: depth -0.5
      {0.5f, 0.5f, 49, 50, 0.825f, 0.825f, 0.825f},   // last slice: depth 0.5
      {0, 0.25f, 1, 3, 0.5f, 0.6625f, 0.5f},
  };
  for (const Sample& s : samples) {
    float out[3];
    slice_texcoord(v, s.x, s.y, s.i, s.m, out);
    EXPECT_NEAR(out[0], s.s, 1e-6f);
    EXPECT_NEAR(out[1], s.t, 1e-6f);
    EXPECT_NEAR(out[2], s.r, 1e-6f);
  }
  // A quarter turn about z in V: the slice's x runs along the volume's y.
  float turned[16] = {0, 0.65f, 0, 0, -0.65f, 0, 0, 0, 0, 0, 0.65f, 0, 0.5f, 0.5f, 0.5f, 1};
  float out[3];
  slice_texcoord(turned, 0.5f, 0, 0, 2, out);
  EXPECT_NEAR(out[0], 0.5f, 1e-6f);
  EXPECT_NEAR(out[1], 0.825f, 1e-6f);
  EXPECT_NEAR(out[2], 0.175f, 1e-6f);
}

// Column-major a x b.
void multiply(const float a[16], const float b[16], float out[16]) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) {
      out[c * 4 + r] = 0;
      for (int k = 0; k < 4; ++k) out[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    }
  }
}

TEST(FractalSlices, TheFacingRotationUndoesTheCamerasTurn) {
  // Projection = frustum (mirrored in x, as the renderer makes it) x a camera turn R x a
  // translation. Q must satisfy R Q = the frustum's own axis signs, so that a slice's x and y
  // reach the screen unrotated.
  const float n = 0.1f, f = 1000, l = 0.05f, r = -0.05f, b = -0.04f, t = 0.04f;
  const float frustum[16] = {2 * n / (r - l),
                             0,
                             0,
                             0,
                             0,
                             2 * n / (t - b),
                             0,
                             0,
                             (r + l) / (r - l),
                             (t + b) / (t - b),
                             -(f + n) / (f - n),
                             -1,
                             0,
                             0,
                             -2 * f * n / (f - n),
                             0};
  const float angle = 0.7f, c = std::cos(angle), s = std::sin(angle);
  // A turn about the axis (1, 1, 0) / sqrt 2 mixed with a turn about z: a general rotation.
  const float about_z[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float about_x[16] = {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
  float turn[16], projection[16], moved[16];
  multiply(about_z, about_x, turn);
  const float translation[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2, -3, 5, 1};
  multiply(turn, translation, moved);
  multiply(frustum, moved, projection);
  float q[16], rq[16];
  facing_rotation(projection, q);
  multiply(turn, q, rq);
  const float expected[16] = {-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(rq[k], expected[k], 1e-5f) << k;
  for (int k : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(q[k], 0) << k;
  EXPECT_EQ(q[15], 1);
}

// The sample a slice point (x, y) of slice i of m takes: whether the linear filter at
// V (x, y, z_i) reads any nonzero texel (texels floor(p - 0.5) and the next on each axis, p in
// texels; outside the volume the border is 0).
bool reads_set(const std::vector<uint8_t>& voxels, int n, const float v[16], float x, float y,
               int i, int m) {
  float tc[3];
  slice_texcoord(v, x, y, i, m, tc);
  int first[3];
  for (int a = 0; a < 3; ++a) first[a] = int(std::floor(tc[a] * float(n) - 0.5f));
  for (int corner = 0; corner < 8; ++corner) {
    int at[3];
    for (int a = 0; a < 3; ++a) at[a] = first[a] + ((corner >> a) & 1);
    if (at[0] < 0 || at[1] < 0 || at[2] < 0 || at[0] >= n || at[1] >= n || at[2] >= n) continue;
    if (voxels[size_t(at[0] + n * (at[1] + n * at[2]))] != 0) return true;
  }
  return false;
}

// V as the frame builds it: translation (0.5, 0.5, 0.5) x R_y(h) x R_x(p) x R_z(b) x scale 0.65.
void volume_matrix(float h, float p, float b, float out[16]) {
  const float ch = std::cos(h), sh = std::sin(h), cp = std::cos(p), sp = std::sin(p);
  const float cb = std::cos(b), sb = std::sin(b);
  const float ry[16] = {ch, 0, -sh, 0, 0, 1, 0, 0, sh, 0, ch, 0, 0, 0, 0, 1};
  const float rx[16] = {1, 0, 0, 0, 0, cp, sp, 0, 0, -sp, cp, 0, 0, 0, 0, 1};
  const float rz[16] = {cb, sb, 0, 0, -sb, cb, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const float ts[16] = {0.65f, 0, 0, 0, 0, 0.65f, 0, 0, 0, 0, 0.65f, 0, 0.5f, 0.5f, 0.5f, 1};
  float a[16], c[16];
  multiply(ry, rx, a);
  multiply(a, rz, c);
  multiply(ts, c, out);
}

bool inside(const SliceRect& r, float x, float y) {
  return x >= r.x0 && x <= r.x1 && y >= r.y0 && y <= r.y1;
}

TEST(FractalSliceBounds, BlocksMarkWhereTheVolumeHoldsTexels) {
  // 20 texels a side: blocks of 2, 10 to an edge; one texel at (7, 0, 19) and one at (0, 13, 0).
  std::vector<uint8_t> voxels(20 * 20 * 20, 0);
  voxels[7 + 20 * (0 + 20 * 19)] = 255;
  voxels[0 + 20 * (13 + 20 * 0)] = 255;
  const VolumeBlocks b = volume_blocks(voxels, 20);
  ASSERT_EQ(b.grid, 10);
  ASSERT_EQ(b.block, 2);
  for (int k = 0; k < 10; ++k) {
    for (int j = 0; j < 10; ++j) {
      for (int i = 0; i < 10; ++i) {
        const bool expected = (i == 3 && j == 0 && k == 9) || (i == 0 && j == 6 && k == 0);
        EXPECT_EQ(b.occupied[size_t(i + 10 * (j + 10 * k))] != 0, expected) << i << j << k;
      }
    }
  }
  // 256 texels: sixteen blocks of sixteen to an edge; a volume of the wrong size has none.
  EXPECT_EQ(volume_blocks(std::vector<uint8_t>(256 * 256 * 256, 0), 256).grid, 16);
  EXPECT_EQ(volume_blocks(voxels, 21).n, 0);
}

TEST(FractalSliceBounds, EverySlicePointThatReadsTheSetLiesInItsRectangle) {
  // A real set (the small volume with 10 iterations) and a single texel, each under turns about
  // every axis: every point of a fine grid over each slice that reads a set texel is inside the
  // slice's rectangle, and the rectangles leave out much of what the slices cover.
  std::vector<uint8_t> julia(64 * 64 * 64);
  julia_volume(julia, volume_recipe(volume_small_1).iterations,
               volume_recipe(volume_small_1).constant, 64, 1);
  std::vector<uint8_t> dot(64 * 64 * 64, 0);
  dot[40 + 64 * (22 + 64 * 31)] = 255;
  struct Turn {
    float h, p, b;
  };
  const Turn turns[] = {
      {0, 0, 0}, {0.6f, 0, 0}, {0, 1.1f, 0}, {0.3f, -0.7f, 2.2f}, {2.9f, 0.4f, -1}};
  for (const std::vector<uint8_t>* voxels : {&julia, &dot}) {
    const VolumeBlocks blocks = volume_blocks(*voxels, 64);
    for (const Turn& turn : turns) {
      float v[16];
      volume_matrix(turn.h, turn.p, turn.b, v);
      constexpr int m = 35;
      std::vector<SliceRect> rects;
      slice_rects(blocks, v, m, rects);
      ASSERT_EQ(rects.size(), size_t(m));
      double area = 0;
      int missed = 0;
      for (int i = 0; i < m; ++i) {
        const SliceRect& r = rects[size_t(i)];
        if (!r.empty()) area += double(r.x1 - r.x0) * double(r.y1 - r.y0);
        for (int gy = 0; gy <= 100; ++gy) {
          for (int gx = 0; gx <= 100; ++gx) {
            const float x = -0.5f + 0.01f * float(gx), y = -0.5f + 0.01f * float(gy);
            if (reads_set(*voxels, 64, v, x, y, i, m) && !inside(r, x, y)) ++missed;
          }
        }
      }
      EXPECT_EQ(missed, 0) << turn.h << " " << turn.p << " " << turn.b;
      const double limit = voxels == &dot ? 0.02 : 0.8;
      EXPECT_LT(area / m, limit) << turn.h << " " << turn.p << " " << turn.b;
    }
  }
}

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(FractalSliceBounds, AFlatVolumeMatrixOrNoBlocksLeaveEverySliceWhole) {
  std::vector<uint8_t> voxels(8 * 8 * 8, 0);
  voxels[3] = 255;
  const VolumeBlocks blocks = volume_blocks(voxels, 8);
  const float flat[16] = {0.65f, 0, 0, 0, 0, 0.65f, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 1};
  for (const VolumeBlocks& b : {blocks, VolumeBlocks{}}) {
    std::vector<SliceRect> rects;
    slice_rects(b, b.n == 0 ? kIdentity : flat, 4, rects);
    ASSERT_EQ(rects.size(), 4u);
    for (const SliceRect& r : rects) {
      EXPECT_EQ(r.x0, -0.5f);
      EXPECT_EQ(r.y0, -0.5f);
      EXPECT_EQ(r.x1, 0.5f);
      EXPECT_EQ(r.y1, 0.5f);
    }
  }
  // An empty volume: no slice shows anything.
  std::vector<SliceRect> rects;
  float v[16];
  volume_matrix(0.2f, 0.3f, 0.4f, v);
  slice_rects(volume_blocks(std::vector<uint8_t>(8 * 8 * 8, 0), 8), v, 4, rects);
  for (const SliceRect& r : rects) EXPECT_TRUE(r.empty());
}

}  // namespace
}  // namespace zarvo::effects
