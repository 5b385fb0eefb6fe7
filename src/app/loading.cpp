/*
 * Counts loading progress and draws it as a bar with immediate-mode OpenGL. A tick changes the
 * counter before it repaints, so the bar shows the new value, and ticks do nothing once the clock
 * has started. Drawing replaces the viewport and both matrices and leaves lighting and depth
 * testing enabled.
 */
#include "app/loading.h"

#include <GL/gl.h>

#include "app/picture.h"

namespace zarvo::app {

void loading_tick(core::DemoContext& ctx, int32_t steps, const std::function<void()>& repaint) {
  if (ctx.clock_start != -1) return;
  ctx.progress += steps;
  repaint();
}

void draw_loading_bar(const core::DemoContext& ctx) {
  const Rect viewport = picture_viewport(ctx);
  glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, -1, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor3f(1, 1, 1);
  glDisable(GL_LIGHTING);
  glDisable(GL_DEPTH_TEST);
  glBegin(GL_LINE_STRIP);
  glVertex2f(-0.52f, 0.12f);
  glVertex2f(0.52f, 0.12f);
  glVertex2f(0.52f, -0.12f);
  glVertex2f(-0.52f, -0.12f);
  glVertex2f(-0.52f, 0.12f);
  glEnd();
  // Maps progress from 0 to the total onto -0.5 to 0.5: 60 of 240 steps give -0.25. The total must
  // not be zero.
  const float right =
      static_cast<float>(ctx.progress) / static_cast<float>(ctx.progress_total) - 0.5f;
  // Wound clockwise on screen: the window's state culls back faces and takes clockwise ones as
  // the front.
  glBegin(GL_QUADS);
  glVertex2f(-0.5f, -0.1f);
  glVertex2f(-0.5f, 0.1f);
  glVertex2f(right, 0.1f);
  glVertex2f(right, -0.1f);
  glEnd();
  glEnable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  glFlush();
}

}  // namespace zarvo::app
