/*
 * Fits a 4:3 picture into the client area and blacks out the rest. A size change stores the result
 * in the context; the viewport and the bars are derived from it, so picture_resize has to run
 * before they are asked for.
 */
#include "app/picture.h"

#include <GL/gl.h>

namespace zarvo::app {

void picture_resize(core::DemoContext& ctx, int client_width, int client_height) {
  ctx.client_width = client_width;
  ctx.client_height = client_height;
  ctx.width = client_width;
  ctx.height = static_cast<int>(static_cast<float>(client_width) * 0.75f);
  // The full width is tried first: 1920x1080 would need 1440 rows, so the height becomes 1080 and
  // the width 1440.
  if (ctx.height > client_height) {
    ctx.height = client_height;
    // The single-precision number nearest to 4/3, as the picture has always been sized.
    ctx.width = static_cast<int>(static_cast<float>(client_height) * 1.3333334f);
  }
  // Truncation can give 0: a client area 1 pixel wide yields height 0, raised to 1 here.
  if (ctx.width == 0) ctx.width = 1;
  if (ctx.height == 0) ctx.height = 1;
  ctx.projection_dirty = 1;
}

Rect picture_viewport(const core::DemoContext& ctx) {
  return {(ctx.client_width - ctx.width) / 2, (ctx.client_height - ctx.height) / 2, ctx.width,
          ctx.height};
}

std::vector<Rect> black_bars(const core::DemoContext& ctx) {
  std::vector<Rect> bars;
  if (ctx.width < ctx.client_width) {
    const int bar = (ctx.client_width - ctx.width) / 2;
    bars.push_back({0, 0, bar, ctx.client_height});
    bars.push_back({ctx.width + bar, 0, bar, ctx.client_height});
  }
  if (ctx.height < ctx.client_height) {
    const int bar = (ctx.client_height - ctx.height) / 2;
    bars.push_back({0, 0, ctx.client_width, bar});
    bars.push_back({0, ctx.height + bar, ctx.client_width, bar});
  }
  return bars;
}

// The caller switches depth test, culling and lighting off first; matrices and viewport stay
// changed afterwards.
void draw_black_bars(const core::DemoContext& ctx) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(0, 0, 0);
  for (const Rect& bar : black_bars(ctx)) {
    glViewport(bar.x, bar.y, bar.width, bar.height);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(1, 0);
    glVertex2f(1, 1);
    glVertex2f(0, 1);
    glEnd();
  }
}

}  // namespace zarvo::app
