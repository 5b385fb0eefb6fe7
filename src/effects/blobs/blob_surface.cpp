// The light blob's surface.
#include "effects/blobs/blob_surface.h"

#include <algorithm>
#include <cmath>

namespace zarvo::effects {

namespace {

// Computes the blob's mesh on the CPU: basis weights from tables blend the control values into a
// radius per vertex, noise is added, and a second pass derives normals from neighbouring
// positions. The tables and angles are function-local statics, built at first use and then only
// read. Noise bytes and triangle indices are made separately and do not depend on the path values.
// The caller owns the output arrays.
struct BasisTables {
  float table[4][kBlobBasisEntries];

  BasisTables() {
    for (int i = 0; i < kBlobBasisEntries; ++i) {
      // The factor is 1 / 16392, so x runs from 0 to just under 1 (entry 8196 gives 0.5).
      const float x = static_cast<float>(i) * 0.00006100537f;
      const float y = 1 - x;
      const float b0 = y * y * y, b1 = 3 * x * y * y, b2 = 3 * x * x * y, b3 = x * x * x;
      table[0][i] = b3 / 6;
      table[1][i] = b0 / 6 + b1 / 3 + (b2 + b3) * 2 / 3;
      table[2][i] = b2 / 3 + b3 / 6 + (b0 + b1) * 2 / 3;
      table[3][i] = b0 / 6;
    }
  }
};

const BasisTables& basis_tables() {
  static const BasisTables tables;
  return tables;
}

// Longitudes and latitudes of the rings and their vertices: the same every computation.
struct Angles {
  float cos_lon[kBlobRings], sin_lon[kBlobRings];
  float cos_lat[kBlobRingVertices], sin_lat[kBlobRingVertices];

  Angles() {
    for (int a = 0; a < kBlobRings; ++a) {
      // The steps are 2 pi / 99 here and pi / 49 below, so the last ring closes on the first and
      // the latitudes run from pole to pole.
      const float lon = -3.1415927f + 0.06346652f * static_cast<float>(a);
      cos_lon[a] = std::cos(lon);
      sin_lon[a] = std::sin(lon);
    }
    for (int b = 0; b < kBlobRingVertices; ++b) {
      const float lat = -1.5707964f + 0.06411414f * static_cast<float>(b);
      cos_lat[b] = std::cos(lat);
      sin_lat[b] = std::sin(lat);
    }
  }
};

const Angles& angles() {
  static const Angles a;
  return a;
}

// `out` must not overlap `a` or `b`, since both are still read after out[0] is written.
void cross(const float a[3], const float b[3], float out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

void difference(const float a[3], const float b[3], float out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = a[i] - b[i];
}

}  // namespace

float blob_basis(float s) {
  const BasisTables& t = basis_tables();
  // Inside [0, 4) the table and entry are those of the formula; the clamps only keep a rounding
  // at the top of a table (or a stray argument) inside the arrays.
  const int table = std::clamp(static_cast<int>(std::clamp(s, 0.0f, 3.0f)), 0, 3);
  const float x = std::clamp(s - static_cast<float>(table), 0.0f, 1.0f);
  // For s = 2.5 the table is 2, x is 0.5 and the entry 8196, which holds about 0.479.
  const int entry =
      std::min(static_cast<int>(static_cast<float>(kBlobBasisEntries) * x), kBlobBasisEntries - 1);
  return t.table[table][entry];
}

void blob_noise_bytes(BlobNoiseFunction noise, BlobNoise& out) {
  for (int i = 0; i < kBlobNoiseRows; ++i) {
    for (int k = 0; k < kBlobNoiseColumns; ++k) {
      const float n = noise(0.08f * static_cast<float>(k), 0.16f * static_cast<float>(i));
      const float byte = std::clamp((n + 1) * 127.5f, 0.0f, 255.0f);
      out[static_cast<size_t>(kBlobNoiseColumns * i + k)] = static_cast<uint8_t>(byte);
    }
  }
  const auto [lo, hi] = std::minmax_element(out.begin(), out.end());
  // Both values are copied before the loop because it overwrites the bytes lo and hi point at.
  // With min 50 and range 150, byte 125 becomes 255 * 75 / 150 = 127.
  const unsigned min = *lo, range = unsigned{*hi} - *lo;
  for (uint8_t& b : out) b = range == 0 ? 0 : static_cast<uint8_t>(255u * (b - min) / range);
}

int32_t BlobPhase::advance() {
  // Truncation makes about 100 steps pass before the noise moves on by one column.
  counter += 0.01f;
  return static_cast<int32_t>(counter);
}

void blob_surface(const float values[kBlobPathNulls], const BlobNoise& noise, int32_t phase,
                  BlobVertices& out) {
  const Angles& ang = angles();
  const float amplitude = values[kBlobPathNulls - 1] / 255;
  // The noise column of ring a: (phase + a) mod 49, kept non-negative for any phase.
  const int column0 = ((phase % 49) + 49) % 49;

  // The v-weights are the same for every ring: N(v - j) for the four rows j0..j0+3 of vertex b.
  float v_weight[kBlobRingVertices][4];
  int v_row[kBlobRingVertices];
  float v = 3;
  for (int b = 0; b < kBlobRingVertices; ++b) {
    const int j0 = static_cast<int>(v - 3);
    v_row[b] = j0;
    // v - j0 lies in [3, 4), so j = 0 reads table 3 and j = 3 reads table 0. At b = 49, v is about
    // 10.84 and j0 is 7, so the last row used is 10, the net's last.
    for (int j = 0; j < 4; ++j) v_weight[b][j] = blob_basis(v - static_cast<float>(j0 + j));
    v += 0.16f;
  }

  float u = 3;
  for (int a = 0; a < kBlobRings; ++a) {
    const int i0 = static_cast<int>(u - 3);
    float u_weight[4];
    for (int i = 0; i < 4; ++i) u_weight[i] = blob_basis(u - static_cast<float>(i0 + i));
    // Only columns 0 to 48 of the 100 are read; with column0 = 48, ring 3 takes column 2.
    const int column = (column0 + a) % 49;
    for (int b = 0; b < kBlobRingVertices; ++b) {
      float r = 0;
      for (int i = 0; i < 4; ++i) {
        float inner = 0;
        for (int j = 0; j < 4; ++j) {
          inner += v_weight[b][j] * values[kBlobControlColumns * (v_row[b] + j) + i0 + i];
        }
        r += u_weight[i] * inner;
      }
      r += amplitude *
           static_cast<float>(noise[static_cast<size_t>(kBlobNoiseColumns * b + column)]);
      BlobVertex& p = out[static_cast<size_t>(kBlobRingVertices * a + b)];
      const float ring_radius = r * ang.cos_lat[b];
      p.position[0] = ring_radius * ang.cos_lon[a];
      p.position[1] = r * ang.sin_lat[b];
      p.position[2] = ring_radius * ang.sin_lon[a];
    }
    u += 0.16f;
  }

  // A separate pass, because ring 0 needs the finished positions of ring 98.
  for (int a = 0; a < kBlobRings; ++a) {
    const int previous_ring = a == 0 ? kBlobRings - 2 : a - 1;  // ring 99 is ring 0 again
    for (int b = 0; b < kBlobRingVertices; ++b) {
      BlobVertex& p = out[static_cast<size_t>(kBlobRingVertices * a + b)];
      const BlobVertex& r = out[static_cast<size_t>(kBlobRingVertices * previous_ring + b)];
      float pr[3];
      difference(p.position, r.position, pr);
      if (b == 0) {
        // The pole: every vertex of the column meets there, so only the ring's direction counts.
        p.normal[0] = pr[2];
        p.normal[1] = 0;
        p.normal[2] = -pr[0];
      } else {
        float pq[3];
        difference(p.position, out[static_cast<size_t>(kBlobRingVertices * a + b - 1)].position,
                   pq);
        cross(pq, pr, p.normal);
      }
    }
  }
}

void blob_indices(std::array<uint16_t, kBlobIndexCount>& out) {
  size_t n = 0;
  for (int a = 0; a + 1 < kBlobRings; ++a) {
    for (int j = 0; j + 1 < kBlobRingVertices; ++j) {
      // v + 50 is the same vertex on the next ring, v + 51 the one after it. The largest index is
      // 4948 + 51 = 4999, which fits 16 bits.
      const int v = kBlobRingVertices * a + j;
      for (int index : {v, v + 1, v + 51, v + 51, v + 50, v})
        out[n++] = static_cast<uint16_t>(index);
    }
  }
}

}  // namespace zarvo::effects
