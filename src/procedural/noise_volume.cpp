// The electro turbulence volume.
#include "procedural/noise_volume.h"

#include <algorithm>

#include "core/parallel.h"
#include "procedural/noise.h"

namespace zarvo::procedural {

std::vector<uint8_t> electro_noise_volume(int threads) {
  constexpr float kStepX = 0.08f, kStepYZ = 0.16f;
  constexpr float kWidth = kStepX * kElectroNoiseWidth;     // 10.24: one period over the volume
  constexpr float kHeight = kStepYZ * kElectroNoiseHeight;  // 5.12
  constexpr float kDepth = kStepYZ * kElectroNoiseDepth;    // 5.12
  std::vector<uint8_t> bytes(size_t(kElectroNoiseWidth) * kElectroNoiseHeight * kElectroNoiseDepth);
  // Every texel depends only on its place and the noise tables: the slices are computed side by
  // side, a fifth of a second of loading on one core.
  core::parallel_for(
      kElectroNoiseDepth,
      [&](int k) {
        size_t at = size_t(k) * kElectroNoiseHeight * kElectroNoiseWidth;
        for (int j = 0; j < kElectroNoiseHeight; ++j) {
          for (int i = 0; i < kElectroNoiseWidth; ++i) {
            const float n = turbulence3(kStepX * float(i), kStepYZ * float(j), kStepYZ * float(k),
                                        kWidth, kHeight, kDepth, 16);
            // Large gradients (a short drawn vector gives a long one) can carry the sum past [-1,
            // 1].
            const float scaled = std::clamp((n + 1.0f) * 127.5f, -2.0e9f, 2.0e9f);
            bytes[at++] = static_cast<uint8_t>(static_cast<int32_t>(scaled) & 0xFF);
          }
        }
      },
      threads);
  const auto [low, high] = std::minmax_element(bytes.begin(), bytes.end());
  const int lo = *low, range = *high - *low;
  if (range == 0) return bytes;
  for (uint8_t& b : bytes) b = static_cast<uint8_t>((int(b) - lo) * 255 / range);
  return bytes;
}

}  // namespace zarvo::procedural
