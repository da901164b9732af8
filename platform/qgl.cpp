// The default dispatch table: Mesa's own GL and GLU entry points.
#include "platform/qgl.h"

namespace {
Qgl makeMesaTable() {
  Qgl t{};
#define KELVRA_QGL_BIND(ret, name, params, args, kinds) t.name = &::name;
  KELVRA_GL_CALLS(KELVRA_QGL_BIND)
#undef KELVRA_QGL_BIND
  return t;
}
}  // namespace

const Qgl& qglMesa() {
  static const Qgl table = makeMesaTable();
  return table;
}

Qgl qgl = qglMesa();
