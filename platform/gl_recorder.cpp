// The recorder behind the `qgl` seam; see gl_recorder.h.
#include "platform/gl_recorder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// The recorder the stubs reach through GlRecorder::current(); while it is set, the constructor
// throws instead of installing a second one.
GlRecorder* g_current = nullptr;

// Nine significant digits are enough to read any float back to the same value, so numbers in trace
// lines compare exactly.
std::string fmtFloat(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

struct EnumName {
  GLenum value;
  const char* name;
};

// glEnumName searches this table in order and returns the first match, so an entry listed earlier
// wins over a later one with the same value.
const EnumName kEnumNames[] = {
    {GL_ZERO, "GL_ZERO"},
    {GL_ONE, "GL_ONE"},
    {GL_QUADS, "GL_QUADS"},
    {GL_TEXTURE_2D, "GL_TEXTURE_2D"},
    {GL_BLEND, "GL_BLEND"},
    {GL_ALPHA_TEST, "GL_ALPHA_TEST"},
    {GL_DEPTH_TEST, "GL_DEPTH_TEST"},
    {GL_CULL_FACE, "GL_CULL_FACE"},
    {GL_LIGHTING, "GL_LIGHTING"},
    {GL_SRC_ALPHA, "GL_SRC_ALPHA"},
    {GL_ONE_MINUS_SRC_ALPHA, "GL_ONE_MINUS_SRC_ALPHA"},
    {GL_SRC_COLOR, "GL_SRC_COLOR"},
    {GL_ONE_MINUS_SRC_COLOR, "GL_ONE_MINUS_SRC_COLOR"},
    {GL_DST_ALPHA, "GL_DST_ALPHA"},
    {GL_ONE_MINUS_DST_ALPHA, "GL_ONE_MINUS_DST_ALPHA"},
    {GL_DST_COLOR, "GL_DST_COLOR"},
    {GL_ONE_MINUS_DST_COLOR, "GL_ONE_MINUS_DST_COLOR"},
    {GL_LESS, "GL_LESS"},
    {GL_LEQUAL, "GL_LEQUAL"},
    {GL_GREATER, "GL_GREATER"},
    {GL_GEQUAL, "GL_GEQUAL"},
    {GL_EQUAL, "GL_EQUAL"},
    {GL_ALWAYS, "GL_ALWAYS"},
    {GL_NEVER, "GL_NEVER"},
    {GL_NOTEQUAL, "GL_NOTEQUAL"},
    {GL_MODELVIEW, "GL_MODELVIEW"},
    {GL_PROJECTION, "GL_PROJECTION"},
    {GL_MODELVIEW_MATRIX, "GL_MODELVIEW_MATRIX"},
    {GL_PROJECTION_MATRIX, "GL_PROJECTION_MATRIX"},
    {GL_SMOOTH, "GL_SMOOTH"},
    {GL_FLAT, "GL_FLAT"},
    {GL_TEXTURE_ENV, "GL_TEXTURE_ENV"},
    {GL_TEXTURE_ENV_MODE, "GL_TEXTURE_ENV_MODE"},
    {GL_MODULATE, "GL_MODULATE"},
    {GL_REPLACE, "GL_REPLACE"},
    {GL_DECAL, "GL_DECAL"},
    {GL_TEXTURE_WRAP_S, "GL_TEXTURE_WRAP_S"},
    {GL_TEXTURE_WRAP_T, "GL_TEXTURE_WRAP_T"},
    {GL_TEXTURE_MAG_FILTER, "GL_TEXTURE_MAG_FILTER"},
    {GL_TEXTURE_MIN_FILTER, "GL_TEXTURE_MIN_FILTER"},
    {GL_CLAMP, "GL_CLAMP"},
    {GL_REPEAT, "GL_REPEAT"},
    {GL_LINEAR, "GL_LINEAR"},
    {GL_NEAREST, "GL_NEAREST"},
    {GL_LINEAR_MIPMAP_NEAREST, "GL_LINEAR_MIPMAP_NEAREST"},
    {GL_LINEAR_MIPMAP_LINEAR, "GL_LINEAR_MIPMAP_LINEAR"},
    {GL_RGB, "GL_RGB"},
    {GL_RGBA, "GL_RGBA"},
    {GL_UNSIGNED_BYTE, "GL_UNSIGNED_BYTE"},
    {GL_UNPACK_ALIGNMENT, "GL_UNPACK_ALIGNMENT"},
    {GL_PACK_ALIGNMENT, "GL_PACK_ALIGNMENT"},
};

using Mat = std::vector<float>;

// Column-major, so the diagonal sits at indices 0, 5, 10 and 15.
Mat identity() {
  Mat m(16, 0.0f);
  m[0] = m[5] = m[10] = m[15] = 1.0f;
  return m;
}

// m = m * r, column-major, as GL multiplies the current matrix.
void multiply(Mat& m, const float* r) {
  // The product goes into a fresh matrix because each entry reads a whole row of m; writing into m
  // in place would change entries that later sums still need.
  Mat out(16, 0.0f);
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * r[c * 4 + k];
      out[c * 4 + row] = s;
    }
  m = out;
}

void translate(Mat& m, float x, float y, float z) {
  // Column-major: the translation is the fourth column, entries 12 to 14.
  float r[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
  multiply(m, r);
}

void scale(Mat& m, float x, float y, float z) {
  float r[16] = {x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1};
  multiply(m, r);
}

void rotate(Mat& m, float angle, float x, float y, float z) {
  float len = std::sqrt(x * x + y * y + z * z);
  // A zero-length axis leaves the matrix unchanged instead of dividing by zero.
  if (len == 0.0f) return;
  x /= len, y /= len, z /= len;
  float rad = angle * 3.14159265358979323846f / 180.0f;
  float c = std::cos(rad), s = std::sin(rad), t = 1 - c;
  // For 90 degrees about (0, 0, 1): c = 0, s = 1, t = 1, so r[1] = 1 and r[4] = -1, and the x axis
  // turns onto y.
  float r[16] = {t * x * x + c,     t * x * y + s * z, t * x * z - s * y, 0,
                 t * x * y - s * z, t * y * y + c,     t * y * z + s * x, 0,
                 t * x * z + s * y, t * y * z - s * x, t * z * z + c,     0,
                 0,                 0,                 0,                 1};
  multiply(m, r);
}

// The nine values in a are gluLookAt's eye, centre and up. The view basis comes from them, and
// then a translation by minus the eye brings the eye to the origin.
void lookAt(Mat& m, const double* a) {
  double f[3] = {a[3] - a[0], a[4] - a[1], a[5] - a[2]};
  double up[3] = {a[6], a[7], a[8]};
  // A zero vector is left as it is, so an up parallel to the view direction yields a zero side
  // vector rather than a division by zero.
  auto norm = [](double* v) {
    double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l != 0) v[0] /= l, v[1] /= l, v[2] /= l;
  };
  auto cross = [](const double* p, const double* q, double* o) {
    o[0] = p[1] * q[2] - p[2] * q[1];
    o[1] = p[2] * q[0] - p[0] * q[2];
    o[2] = p[0] * q[1] - p[1] * q[0];
  };
  norm(f);
  double s[3], u[3];
  cross(f, up, s);
  norm(s);
  cross(s, f, u);
  // The rows of the rotation are s, u and -f, written here column by column.
  float r[16] = {(float)s[0], (float)u[0], (float)-f[0], 0, (float)s[1], (float)u[1], (float)-f[1], 0,
                 (float)s[2], (float)u[2], (float)-f[2], 0, 0,           0,           0,            1};
  multiply(m, r);
  translate(m, (float)-a[0], (float)-a[1], (float)-a[2]);
}

// The four values in a are the field of view in degrees, the aspect, near and far. With a 90
// degree view, aspect 1, near 1 and far 3: cot = 1, r[10] = -2, r[14] = -3.
void perspective(Mat& m, const double* a) {
  double rad = a[0] / 2 * 3.14159265358979323846 / 180;
  double dz = a[3] - a[2];
  double sn = std::sin(rad);
  // A degenerate frustum (near equal to far, a zero angle or a zero aspect) leaves the matrix
  // unchanged.
  if (dz == 0 || sn == 0 || a[1] == 0) return;
  double cot = std::cos(rad) / sn;
  float r[16] = {0};
  r[0] = (float)(cot / a[1]);
  r[5] = (float)cot;
  r[10] = (float)(-(a[3] + a[2]) / dz);
  r[11] = -1;
  r[14] = (float)(-2 * a[2] * a[3] / dz);
  multiply(m, r);
}

// Builds a GlCall from the arguments of one call, by their kinds.
struct CallBuilder {
  GlCall call;
  // One character per argument, in order, chooses how put prints it and whether it adds numbers to
  // args.
  const char* kinds;
  int index = 0;
  // Only the last pointer argument is kept, since each pointer overwrites it.
  const void* ptr = nullptr;

  CallBuilder(GlFn fn, const char* k) : kinds(k) {
    call.fn = fn;
    call.name = glFnName(fn);
  }

  void sep() {
    if (index > 0) call.text += ", ";
  }
  // Every non-pointer argument goes into args as a double, whatever its kind. A pointer adds
  // numbers only for kind 'v', which reads exactly three floats.
  template <typename T>
  void put(T v) {
    sep();
    char kind = kinds[index];
    if constexpr (std::is_pointer_v<T>) {
      ptr = reinterpret_cast<const void*>(v);
      if (kind == 'v' && v) {
        const float* f = reinterpret_cast<const float*>(v);
        call.text += "{" + fmtFloat(f[0]) + ", " + fmtFloat(f[1]) + ", " + fmtFloat(f[2]) + "}";
        call.args.insert(call.args.end(), {f[0], f[1], f[2]});
      } else if (kind == 'g') {
        // track later swaps this placeholder for the generated names, once they exist.
        call.text += "names";  // replaced once the names are known
      } else {
        call.text += v ? "ptr" : "NULL";
      }
    } else {
      double d = static_cast<double>(v);
      call.args.push_back(d);
      switch (kind) {
        case 'e': call.text += glEnumName(static_cast<GLenum>(v)); break;
        case 'b': call.text += v ? "GL_TRUE" : "GL_FALSE"; break;
        case 'm': {
          std::string s;
          GLbitfield mask = static_cast<GLbitfield>(v);
          // Known bits print by name and are cleared from mask; any bits that remain print in hex.
          // For example, 0 prints "0x0", and colour plus depth prints "GL_COLOR_BUFFER_BIT |
          // GL_DEPTH_BUFFER_BIT".
          const std::pair<GLbitfield, const char*> bits[] = {{GL_COLOR_BUFFER_BIT, "GL_COLOR_BUFFER_BIT"},
                                                             {GL_DEPTH_BUFFER_BIT, "GL_DEPTH_BUFFER_BIT"},
                                                             {GL_STENCIL_BUFFER_BIT, "GL_STENCIL_BUFFER_BIT"},
                                                             {GL_ACCUM_BUFFER_BIT, "GL_ACCUM_BUFFER_BIT"}};
          for (auto& b : bits)
            if (mask & b.first) {
              if (!s.empty()) s += " | ";
              s += b.second;
              mask &= ~b.first;
            }
          if (mask || s.empty()) {
            char buf[32];
            std::snprintf(buf, sizeof buf, "0x%X", mask);
            if (!s.empty()) s += " | ";
            s += buf;
          }
          call.text += s;
          break;
        }
        case 'f':
        case 'd': call.text += fmtFloat(d); break;
        default: {
          char buf[32];
          // Signed and unsigned go through separate formats, so a large unsigned value never
          // prints as negative.
          if constexpr (std::is_signed_v<T>)
            std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
          else
            std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(v));
          call.text += buf;
        }
      }
    }
    ++index;
  }
};

// Used as `BuildCall(name, kinds, &ptr) args`, so that an empty argument
// list needs no special case.
struct BuildCall {
  GlFn fn;
  const char* kinds;
  const void** ptrOut;
  template <typename... A>
  GlCall operator()(A... a) const {
    // The fold calls put left to right, once per argument. With no arguments the line is just
    // "name()".
    CallBuilder b(fn, kinds);
    b.call.text = b.call.name + "(";
    (b.put(a), ...);
    b.call.text += ")";
    *ptrOut = b.ptr;
    return b.call;
  }
};

// Forwards (when asked), then keeps the dummy state and the record.
template <typename R, typename F>
R finishCall(GlRecorder* rec, GlCall& call, const void* ptr, F forwardCall) {
  // The call is forwarded first, so track sees what real GL wrote (such as texture names). track
  // runs before add, so the recorded text already carries the replaced names. If not forwarding,
  // the return value stays value-initialised.
  if constexpr (std::is_void_v<R>) {
    if (rec->forwarding()) forwardCall();
    rec->track(call, ptr);
    rec->add(std::move(call));
  } else {
    R result{};
    if (rec->forwarding()) result = forwardCall();
    rec->track(call, ptr);
    rec->add(std::move(call));
    return result;
  }
}

// One recording stub per GL entry. glGetFloatv and glGenTextures answer
// from the dummy state when not forwarding.
#define KELVRA_REC_STUB(ret, name, params, args, kinds)                                         \
  ret rec_##name params {                                                                        \
    GlRecorder* kelvraRec_ = GlRecorder::current();                                              \
    const void* kelvraPtr_ = nullptr;                                                            \
    GlCall kelvraCall_ = BuildCall{GlFn::name, kinds, &kelvraPtr_} args;                              \
    return finishCall<ret>(kelvraRec_, kelvraCall_, kelvraPtr_, [&] { return kelvraRec_->next().name args; }); \
  }

// Expands one rec_ stub per entry of KELVRA_GL_CALLS. Each stub forwards through next(), the table
// that was live before the recorder.
KELVRA_GL_CALLS(KELVRA_REC_STUB)

#undef KELVRA_REC_STUB

Qgl recordingTable() {
  Qgl t{};
// Binds each entry of KELVRA_GL_CALLS to its recording stub.
#define KELVRA_REC_BIND(ret, name, params, args, kinds) t.name = &rec_##name;
  KELVRA_GL_CALLS(KELVRA_REC_BIND)
#undef KELVRA_REC_BIND
  return t;
}

}  // namespace

// This is a linear search. An unknown value prints as hex of at least four digits, so 0x12 prints
// "0x0012".
std::string glEnumName(GLenum value) {
  for (const auto& e : kEnumNames)
    if (e.value == value) return e.name;
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%04X", value);
  return buf;
}

bool GlState::isEnabled(GLenum cap) const {
  return std::find(enabled.begin(), enabled.end(), cap) != enabled.end();
}

std::array<float, 3> GlState::world(float x, float y, float z) const {
  std::array<float, 3> out;
  // Applies the column-major model matrix to (x, y, z, 1) and drops w. With a model translated by
  // (5, 0, 0), world(1, 2, 3) is (6, 2, 3).
  for (int r = 0; r < 3; ++r) out[r] = model[r] * x + model[4 + r] * y + model[8 + r] * z + model[12 + r];
  return out;
}

// next_ takes qgl before it is replaced, so stubs forward to the earlier table and the destructor
// can restore it. The throw comes before any change. Each stack starts with an identity, so back()
// is always valid.
GlRecorder::GlRecorder(bool forward) : forward_(forward), next_(qgl) {
  if (g_current) throw std::logic_error("only one GlRecorder at a time");
  modelviewStack_.push_back(identity());
  modelStack_.push_back(identity());
  projectionStack_.push_back(identity());
  g_current = this;
  qgl = recordingTable();
}

GlRecorder::~GlRecorder() {
  qgl = next_;
  g_current = nullptr;
}

GlRecorder* GlRecorder::current() { return g_current; }

// With recording off the call is dropped here, but finishCall has already run track, so the dummy
// state keeps following. For glBegin, the snapshot is shared by every copy of the call.
void GlRecorder::add(GlCall call) {
  if (!recording_) return;
  if (call.fn == GlFn::glBegin) {
    auto state = std::make_shared<GlState>();
    std::copy_n(modelview(), 16, state->modelview.begin());
    std::copy_n(projection(), 16, state->projection.begin());
    std::copy_n(modelStack_.back().data(), 16, state->model.begin());
    state->enabled = enabled_;
    call.state = std::move(state);
  }
  if (call.fn == GlFn::glBindTexture && textureLabel) {
    // args[1] is glBindTexture's texture name, the second argument.
    std::string label = textureLabel(static_cast<GLuint>(call.args[1]));
    if (!label.empty()) call.text += "  # " + label;
  }
  calls_.push_back(std::move(call));
}

std::vector<std::vector<float>>& GlRecorder::stack() {
  // Every mode other than GL_PROJECTION, including GL_TEXTURE, works on the modelview stack.
  return matrixMode_ == GL_PROJECTION ? projectionStack_ : modelviewStack_;
}

std::vector<std::vector<float>*> GlRecorder::topMatrices() {
  if (matrixMode_ == GL_PROJECTION) return {&projectionStack_.back()};
  return {&modelviewStack_.back(), &modelStack_.back()};
}

void GlRecorder::track(GlCall& c, const void* ptr) {
  const auto& a = c.args;
  switch (c.fn) {
    case GlFn::glGenTextures: {
      auto* names = static_cast<GLuint*>(const_cast<void*>(ptr));
      std::string list;
      // a[0] is the count. When not forwarding, the caller's array is filled with fresh names;
      // otherwise the names real GL wrote are read back. Two names on a fresh recorder print "{1,
      // 2}".
      for (GLsizei i = 0; i < static_cast<GLsizei>(a[0]); ++i) {
        if (!forward_) names[i] = newTextureName();
        list += (i ? ", " : "") + std::to_string(names[i]);
      }
      c.text.replace(c.text.rfind("names"), 5, "{" + list + "}");
      break;
    }
    case GlFn::glGetFloatv: {
      // The dummy GL knows its two matrices and nothing else; any other
      // query is left unanswered rather than given a matrix's sixteen floats.
      GLenum pname = static_cast<GLenum>(a[0]);
      if (!forward_ && ptr && (pname == GL_MODELVIEW_MATRIX || pname == GL_PROJECTION_MATRIX)) {
        auto* out = static_cast<GLfloat*>(const_cast<void*>(ptr));
        const float* src = pname == GL_PROJECTION_MATRIX ? projection() : modelview();
        std::copy(src, src + 16, out);
      }
      break;
    }
    // Any value is stored, and stack() treats everything but GL_PROJECTION as modelview.
    case GlFn::glMatrixMode: matrixMode_ = static_cast<GLenum>(a[0]); break;
    case GlFn::glLoadIdentity:
      stack().back() = identity();
      // Loading the identity also restarts the model part, which then holds only transforms made
      // after the view.
      if (matrixMode_ != GL_PROJECTION) modelStack_.back() = identity();
      break;
    case GlFn::glPushMatrix:
      stack().push_back(stack().back());
      // The model stack is pushed and popped together with the modelview stack, so its tops stay
      // paired.
      if (matrixMode_ != GL_PROJECTION) modelStack_.push_back(modelStack_.back());
      break;
    case GlFn::glPopMatrix:
      // The last entry is never popped, so an unbalanced glPopMatrix keeps the base matrix.
      if (stack().size() > 1) stack().pop_back();
      if (matrixMode_ != GL_PROJECTION && modelStack_.size() > 1) modelStack_.pop_back();
      break;
    case GlFn::glTranslatef:
      // In modelview mode both the modelview and the model receive the transform, so the model
      // stays the modelview without the view.
      for (Mat* m : topMatrices()) translate(*m, (float)a[0], (float)a[1], (float)a[2]);
      break;
    case GlFn::glScalef:
      for (Mat* m : topMatrices()) scale(*m, (float)a[0], (float)a[1], (float)a[2]);
      break;
    case GlFn::glRotatef:
      for (Mat* m : topMatrices()) rotate(*m, (float)a[0], (float)a[1], (float)a[2], (float)a[3]);
      break;
    case GlFn::gluLookAt:
      // The view starts world space: the model part begins afresh.
      lookAt(stack().back(), a.data());
      if (matrixMode_ != GL_PROJECTION) modelStack_.back() = identity();
      break;
    // This multiplies the top of whichever stack is current, as gluPerspective does.
    case GlFn::gluPerspective: perspective(stack().back(), a.data()); break;
    case GlFn::glEnable: {
      GLenum cap = static_cast<GLenum>(a[0]);
      // Duplicates are skipped, so the list keeps first-enable order and glDisable's remove has a
      // single entry to delete.
      if (!enabled(cap)) enabled_.push_back(cap);
      break;
    }
    case GlFn::glDisable:
      enabled_.erase(std::remove(enabled_.begin(), enabled_.end(), static_cast<GLenum>(a[0])), enabled_.end());
      break;
    default: break;  // calls that change nothing the dummy GL keeps
  }
}

const float* GlRecorder::modelview() const { return modelviewStack_.back().data(); }
const float* GlRecorder::projection() const { return projectionStack_.back().data(); }
bool GlRecorder::enabled(GLenum cap) const {
  return std::find(enabled_.begin(), enabled_.end(), cap) != enabled_.end();
}

std::vector<std::string> GlRecorder::names() const {
  std::vector<std::string> out;
  // Each name is copied in record order; cleared calls are gone.
  for (const auto& c : calls_) out.push_back(c.name);
  return out;
}

std::vector<GlCall> GlRecorder::named(const std::string& name) const {
  std::vector<GlCall> out;
  // These are copies; a glBegin copy shares its GlState with the recorded call.
  for (const auto& c : calls_)
    if (c.name == name) out.push_back(c);
  return out;
}

size_t GlRecorder::count(GlFn fn) const {
  size_t n = 0;
  // Each match adds 1, since the bool converts to 0 or 1.
  for (const auto& c : calls_) n += c.fn == fn;
  return n;
}

size_t GlRecorder::count(const std::string& name) const {
  size_t n = 0;
  for (const auto& c : calls_) n += c.name == name;
  return n;
}
