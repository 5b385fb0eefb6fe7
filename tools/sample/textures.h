// The sample demo's pictures, painted by code: tiles with their normal, height, specular and
// gloss maps, marble, an environment map, glass, glow masks and the frames of two animations.
// Every picture is a pure function of its arguments, so the demo comes out the same every run.
#pragma once

#include "tools/sample/image_encoders.h"

namespace zarvo::tools::sample {

enum class TileMap { kColor, kNormal, kHeight, kSpecular, kGloss };

// Stone floor tiles, four by four to the picture, and the maps that go with them.
Picture tiles(TileMap map, int size);
// Veined stone for the columns.
Picture marble(int size);
// Sky above, dark water below, a bright sun: what chrome and glass reflect.
Picture environment(int size);
// Frosted glass with clear rings, as RGBA: the alpha is the opacity.
Picture glass(int size);
// Radial rays whose red channel is the glow mask.
Picture glow_mask(int size);
// Soft sparkles for additive layers.
Picture sparkles(int size);
// Striped scales for the serpent.
Picture scales(int size);
// Frame `frame` of `frames` of a looping caustics pattern (tileable).
Picture caustics(int frame, int frames, int size);
// Frame `frame` of `frames` of a looping colour plasma.
Picture plasma(int frame, int frames, int size);
// The full-screen title and end cards; the player shows their top three quarters (4:3 of a
// square, at one scale both ways): the title over a striped sun setting into water, the end before
// a sun behind hills.
Picture title_card(int size);
Picture end_card(int size);

// The clip pictures, each as its colours (RGB) or, with `mask`, its opacity (grey): the title
// (512 x 256, the name over the top half, what it is below); the credits (512 x 256, four lines in
// bands of 64 rows); the electro word between two rails (512 x 128); the emblem (`size` square).
Picture clip_title(bool mask);
Picture clip_credits(bool mask);
Picture clip_electro(bool mask);
Picture clip_logo(bool mask, int size);
// The dark band laid, half transparent, under the credits (64 x 16, RGB).
Picture clip_band();

}  // namespace zarvo::tools::sample
