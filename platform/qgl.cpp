// The default dispatch table: Mesa's own GL and GLU entry points, with the
// window-pixel calls placed by the screen map.
#include "platform/qgl.h"

#include "platform/screen_map.h"

namespace {
Qgl makeMesaTable() {
  Qgl t{};
#define KELVRA_QGL_BIND(ret, name, params, args, kinds) t.name = &::name;
  KELVRA_GL_CALLS(KELVRA_QGL_BIND)
#undef KELVRA_QGL_BIND
  // The calls whose arguments are window pixels go through the screen map.
  t.glViewport = &screen_gl::viewport;
  t.glClear = &screen_gl::clear;
  t.glReadPixels = &screen_gl::readPixels;
  return t;
}
}  // namespace

const Qgl& qglMesa() {
  static const Qgl table = makeMesaTable();
  return table;
}

Qgl qgl = qglMesa();
