// Checks of the material generators' inputs, at load time.
#include "programs/material_setup.h"

#include <string>

#include "core/error.h"

namespace zarvo::programs {

// Lets counts from zero up to and including the limits through and throws on anything else,
// negative counts too, because the generators use the counts as loop bounds and shift amounts.
void material_setup_check(const MaterialSetup& setup) {
  if (setup.light_count < 0 || setup.light_count > content::kMaxLights) {
    throw core::DemoError("", "a scene with " + std::to_string(setup.light_count) +
                                  " lights has no material programs (at most " +
                                  std::to_string(content::kMaxLights) + ")");
  }
  // Checked second, so a setup with both counts wrong reports its lights.
  if (setup.layer_count < 0 || setup.layer_count > content::kMaxLayers) {
    throw core::DemoError("", "a surface with " + std::to_string(setup.layer_count) +
                                  " texture layers has no material programs (at most " +
                                  std::to_string(content::kMaxLayers) + ")");
  }
}

}  // namespace zarvo::programs
