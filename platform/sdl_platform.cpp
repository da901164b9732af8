// The window-system interface over SDL2: one window, its GL context, the
// display-mode list, the event queue turned into window messages with
// virtual-key codes, the message box and the performance counter.
#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/win.h"

namespace {

// The one window the platform keeps: its SDL handle and its registered class's procedure. Every
// HWND and HDC given out is this struct's address.
struct SdlWindow {
  SDL_Window* sdl = nullptr;
  WNDPROC proc = nullptr;
};

// Windows virtual-key code for an SDL key, 0 when it has none.
uintptr_t virtualKey(SDL_Keycode k) {
  // Letters and digits map to their uppercase ASCII codes, as virtual keys do; F1 to F12 count up
  // from 0x70, so F5 gives 0x74.
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return 0x70 + (k - SDLK_F1);
  switch (k) {
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_RETURN: return 0x0D;
    case SDLK_SPACE: return 0x20;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_DOWN: return 0x28;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return 0x11;
    case SDLK_LALT:
    case SDLK_RALT: return 0x12;
    default: return 0;
  }
}

// Holds at most one window: a second createWindow fails until destroyWindow. Its GL context is
// made in choosePixelFormat as a probe, then handed over by createContext, so pixel-format calls
// must come before createContext.
class SdlPlatform final : public Platform {
 public:
  ~SdlPlatform() override = default;

  void* moduleHandle() override { return this; }

  // Video starts on first use. A class name registered again replaces the earlier procedure; a
  // null name fails.
  bool registerClass(const WNDCLASS& wc) override {
    if (!wc.className || !ensureVideo()) return false;
    classes_[wc.className] = wc.wndProc;
    return true;
  }

  // Answers only the screen width and height, from the chosen display's desktop mode; any other
  // index, or a failure, gives 0.
  int systemMetrics(int index) override {
    SDL_DisplayMode m;
    if (!ensureVideo() || SDL_GetDesktopDisplayMode(display_, &m) != 0) return 0;
    return index == SM_CXSCREEN ? m.w : index == SM_CYSCREEN ? m.h : 0;
  }

  HWND createWindow(const char* className, const char* title, uint32_t style, int x, int y, int width,
                    int height) override {
    // A null class name looks up the empty name, which registerClass never stores, so it fails.
    auto cls = classes_.find(className ? className : "");
    if (cls == classes_.end() || window_.sdl) return nullptr;
    // The colour and depth the shell asks for; set before the window exists
    // so that X11 picks a matching visual.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // High-density screens give the drawable its real pixels.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    // Exclusive fullscreen only when changeDisplaySettings has stored a mode, which is applied to
    // the window right after it is made.
    bool fullscreen = (style & WS_POPUP) && haveFullscreenMode_;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    // A pop-up with no display mode chosen covers the screen at the desktop's
    // own mode.
    else if (style & WS_POPUP) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
    // Positions are on the chosen display.
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_GetDisplayBounds(display_, &bounds);
    // x and y are offsets from the chosen display's origin; CW_USEDEFAULT lets SDL place the
    // window on that display.
    int px = x == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(display_)) : bounds.x + x;
    int py = y == CW_USEDEFAULT ? static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(display_)) : bounds.y + y;
    window_.sdl = SDL_CreateWindow(title, px, py, width, height, flags);
    if (!window_.sdl) return nullptr;
    if (fullscreen) SDL_SetWindowDisplayMode(window_.sdl, &fullscreenMode_);
    window_.proc = cls->second;
    // get() accepts this handle only while the SDL window exists.
    return reinterpret_cast<HWND>(&window_);
  }

  void showWindow(HWND w, int) override {
    if (auto* win = get(w)) SDL_ShowWindow(win->sdl);
  }
  void updateWindow(HWND) override { SDL_PumpEvents(); }
  void setFocus(HWND w) override {
    if (auto* win = get(w)) SDL_RaiseWindow(win->sdl);
  }
  void showCursor(bool show) override {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }
  void setCursorPos(int x, int y) override {
    if (window_.sdl) SDL_WarpMouseInWindow(window_.sdl, x, y);
  }
  // The DC is the window handle itself, so each HDC-taking call casts it back to an HWND.
  HDC getDC(HWND w) override { return get(w) ? reinterpret_cast<HDC>(w) : nullptr; }
  void releaseDC(HWND, HDC) override {}
  void destroyWindow(HWND w) override {
    if (auto* win = get(w)) {
      // A probe never handed out belongs to this window: the next window
      // gets a fresh one, and with it a renderer name of its own.
      if (probe_) SDL_GL_DeleteContext(probe_);
      probe_ = nullptr;
      renderer_.clear();
      SDL_DestroyWindow(win->sdl);
      *win = SdlWindow{};
      // Zero means the next window, leaving desktop fullscreen, keeps the size SDL remembers.
      windowedW_ = windowedH_ = 0;
    }
  }
  intptr_t defWindowProc(HWND, uint32_t, uintptr_t, intptr_t) override { return 0; }
  void postQuitMessage(int) override {}

  // Mode numbers index SDL's list for the chosen display; a number at or past its count returns
  // false, ending an enumeration.
  bool enumDisplaySettings(uint32_t modeNumber, DEVMODE* out) override {
    if (!ensureVideo()) return false;
    int n = SDL_GetNumDisplayModes(display_);
    if (n < 0 || modeNumber >= static_cast<uint32_t>(n)) return false;
    SDL_DisplayMode m;
    if (SDL_GetDisplayMode(display_, static_cast<int>(modeNumber), &m) != 0) return false;
    out->bitsPerPel = SDL_BITSPERPIXEL(m.format);
    out->pelsWidth = static_cast<uint32_t>(m.w);
    out->pelsHeight = static_cast<uint32_t>(m.h);
    out->displayFrequency = static_cast<uint32_t>(m.refresh_rate);
    return true;
  }

  // A mode is only found and stored here; createWindow applies it to a later pop-up. CDS_TEST only
  // checks that the mode exists. A null mode drops the stored one and takes any existing window
  // out of fullscreen.
  int changeDisplaySettings(const DEVMODE* mode, uint32_t flags) override {
    if (!mode) {  // back to the desktop's own mode
      haveFullscreenMode_ = false;
      if (window_.sdl) SDL_SetWindowFullscreen(window_.sdl, 0);
      return DISP_CHANGE_SUCCESSFUL;
    }
    SDL_DisplayMode found;
    if (!findMode(*mode, &found)) return DISP_CHANGE_BADMODE;
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    fullscreenMode_ = found;
    haveFullscreenMode_ = true;
    return DISP_CHANGE_SUCCESSFUL;
  }

  int choosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd) override {
    auto* win = get(reinterpret_cast<HWND>(dc));
    if (!win || !pfd) return 0;
    // Sixteen colour bits or fewer ask for 5-6-5, anything more for 8 bits a channel.
    if (pfd->colorBits <= 16) {
      SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
      SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
      SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    } else {
      SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
      SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    }
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, pfd->alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, pfd->depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, pfd->stencilBits);
    // The accumulation request is given as a quarter of accumBits for red, so 32 gives 8.
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, pfd->accumBits / 4);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, (pfd->flags & PFD_DOUBLEBUFFER) ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    // The only way to learn what the driver gives is to make the context;
    // it is kept and handed out by createContext. Always a fresh one, made
    // current, so the renderer name is this window's.
    if (probe_) SDL_GL_DeleteContext(probe_);
    renderer_.clear();
    probe_ = SDL_GL_CreateContext(win->sdl);
    if (!probe_) return 0;
    // An empty or missing renderer name counts as failure: the probe is deleted and 0 returned,
    // and then setPixelFormat and describePixelFormat fail too.
    const char* renderer = reinterpret_cast<const char*>(glGetStringFn()(0x1F01 /* GL_RENDERER */));
    renderer_ = renderer ? renderer : "";
    if (renderer_.empty()) {
      SDL_GL_DeleteContext(probe_);
      probe_ = nullptr;
      return 0;
    }
    return 1;
  }

  int describePixelFormat(HDC, int format, PIXELFORMATDESCRIPTOR* out) override {
    // Only format 1 exists, the one choosePixelFormat returns, and only while its renderer name is
    // known.
    if (format != 1 || renderer_.empty() || !out) return 0;
    std::memset(out, 0, sizeof *out);
    out->size = sizeof *out;
    out->version = 1;
    out->flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    int v = 0;
    if (SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &v) == 0 && v) out->flags |= PFD_DOUBLEBUFFER;
    int r = 0, g = 0, b = 0, a = 0, d = 0, s = 0;
    SDL_GL_GetAttribute(SDL_GL_RED_SIZE, &r);
    SDL_GL_GetAttribute(SDL_GL_GREEN_SIZE, &g);
    SDL_GL_GetAttribute(SDL_GL_BLUE_SIZE, &b);
    SDL_GL_GetAttribute(SDL_GL_ALPHA_SIZE, &a);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &d);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &s);
    out->redBits = static_cast<uint8_t>(r);
    out->greenBits = static_cast<uint8_t>(g);
    out->blueBits = static_cast<uint8_t>(b);
    out->alphaBits = static_cast<uint8_t>(a);
    // colorBits is the sum of red, green and blue, so 5-6-5 gives 16.
    out->colorBits = static_cast<uint8_t>(r + g + b);
    out->depthBits = static_cast<uint8_t>(d);
    out->stencilBits = static_cast<uint8_t>(s);
    // Mesa's software rasterisers: softpipe and swrast are the slow generic
    // kind; llvmpipe is the fast one and counts as accelerated.
    bool software = renderer_.find("softpipe") != std::string::npos ||
                    renderer_.find("swrast") != std::string::npos ||
                    renderer_.find("Software Rasterizer") != std::string::npos;
    bool llvmpipe = renderer_.find("llvmpipe") != std::string::npos;
    if (software) out->flags |= PFD_GENERIC_FORMAT;
    // A renderer matching neither search sets no generic flag, which reads as hardware.
    if (llvmpipe) out->flags |= PFD_GENERIC_FORMAT | PFD_GENERIC_ACCELERATED;
    return 1;
  }

  bool setPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR*) override {
    // The descriptor is not read: the attributes were set in choosePixelFormat, which must have
    // succeeded first.
    return get(reinterpret_cast<HWND>(dc)) && format == 1 && probe_;
  }

  // Hands over the probe, so a second call without a new choosePixelFormat returns null. The name
  // is copied because destroyWindow clears renderer_.
  HGLRC createContext(HDC) override {
    SDL_GLContext ctx = probe_;
    probe_ = nullptr;
    if (ctx) contextRenderer_ = renderer_;
    return reinterpret_cast<HGLRC>(ctx);
  }

  bool makeCurrent(HDC dc, HGLRC ctx) override {
    auto* win = get(reinterpret_cast<HWND>(dc));
    // A null context releases the current one, whatever DC is passed.
    if (!ctx) return SDL_GL_MakeCurrent(window_.sdl, nullptr) == 0;
    return win && SDL_GL_MakeCurrent(win->sdl, reinterpret_cast<SDL_GLContext>(ctx)) == 0;
  }

  bool deleteContext(HGLRC ctx) override {
    if (!ctx) return false;
    // Any non-null handle clears the renderer name, whichever context it is.
    contextRenderer_.clear();
    SDL_GL_DeleteContext(reinterpret_cast<SDL_GLContext>(ctx));
    return true;
  }

  bool swapBuffers(HDC dc) override {
    auto* win = get(reinterpret_cast<HWND>(dc));
    if (!win) return false;
    SDL_GL_SwapWindow(win->sdl);
    return true;
  }

  // Returns the first queued event that has a message, always addressed to the single window.
  // Unmapped events are removed even when only peeking, so with remove false just the mapped event
  // stays queued.
  bool peekMessage(MSG* msg, bool remove) override {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_PumpEvents();
    SDL_Event e;
    // Events with no message of their own are consumed and skipped.
    while (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      MSG m{reinterpret_cast<HWND>(&window_), WM_NULL, 0, 0};
      bool mapped = true;
      switch (e.type) {
        case SDL_QUIT: m.message = WM_CLOSE; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            int w = 0, h = 0;
            if (window_.sdl) SDL_GL_GetDrawableSize(window_.sdl, &w, &h);
            m.message = WM_SIZE;
            // Drawable pixels packed as in WM_SIZE, width in the low 16 bits and height in the
            // high ones: 1920 x 1080 gives 0x04380780.
            m.lParam = static_cast<intptr_t>((w & 0xFFFF) | ((h & 0xFFFF) << 16));
            break;
          }
          // Of the other window events only a close request becomes WM_CLOSE; the rest are
          // skipped.
          mapped = e.window.event == SDL_WINDOWEVENT_CLOSE;
          m.message = WM_CLOSE;
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          m.message = e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP;
          // Only presses with Alt held become WM_SYSKEYDOWN; releases stay WM_KEYUP. Keys with no
          // virtual code arrive with wParam 0.
          if (e.type == SDL_KEYDOWN && (e.key.keysym.mod & KMOD_ALT)) m.message = WM_SYSKEYDOWN;
          m.wParam = virtualKey(e.key.keysym.sym);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          // Only the left button produces a message.
          mapped = e.button.button == SDL_BUTTON_LEFT;
          m.message = e.type == SDL_MOUSEBUTTONDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP;
          break;
        default: mapped = false;
      }
      // Takes off the queue the event just peeked at: unmapped ones always, mapped ones only when
      // asked.
      if (!mapped || remove) SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
      if (!mapped) continue;
      *msg = m;
      return true;
    }
    return false;
  }

  void translateMessage(const MSG*) override {}

  intptr_t dispatchMessage(const MSG* msg) override {
    // Messages for any handle but the live window, or a window with no procedure, return 0.
    auto* win = get(msg->hwnd);
    if (!win || !win->proc) return 0;
    return win->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  }

  int messageBox(const char* text, const char* caption, uint32_t) override {
    // Returns 0, showing nothing, when no one could see or dismiss the box.
    if (!realDisplay()) return 0;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
    return 1;
  }

  void queryPerformanceFrequency(int64_t* out) override {
    *out = static_cast<int64_t>(SDL_GetPerformanceFrequency());
  }
  void queryPerformanceCounter(int64_t* out) override { *out = static_cast<int64_t>(SDL_GetPerformanceCounter()); }

  bool canFillDesktop() override { return ensureVideo() && realDisplay(); }

  // Later windows, modes, positions and size queries use this display.
  bool selectDisplay(int index) override {
    if (!ensureVideo() || index < 0 || index >= SDL_GetNumVideoDisplays()) return false;
    display_ = index;
    return true;
  }

  bool drawableSize(HWND w, int* width, int* height) override {
    auto* win = get(w);
    if (!win) return false;
    // Drawable size in pixels, larger than the window's size on high-density screens; false when
    // either side is zero.
    SDL_GL_GetDrawableSize(win->sdl, width, height);
    return *width > 0 && *height > 0;
  }

  bool setDesktopFullscreen(HWND w, bool on) override {
    auto* win = get(w);
    if (!win) return false;
    // Leaving desktop fullscreen restores the border, resizing, any size given to setWindowedSize,
    // and centres the window on the chosen display; the cursor is hidden only while fullscreen.
    if (SDL_SetWindowFullscreen(win->sdl, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return false;
    if (!on) {
      SDL_SetWindowBordered(win->sdl, SDL_TRUE);
      SDL_SetWindowResizable(win->sdl, SDL_TRUE);
      if (windowedW_ > 0) SDL_SetWindowSize(win->sdl, windowedW_, windowedH_);
      SDL_SetWindowPosition(win->sdl, static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display_)),
                            static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display_)));
    }
    SDL_ShowCursor(on ? SDL_DISABLE : SDL_ENABLE);
    return true;
  }

  bool isFullscreen(HWND w) override {
    auto* win = get(w);
    return win && (SDL_GetWindowFlags(win->sdl) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
  }

  void setWindowedSize(HWND w, int width, int height) override {
    if (!get(w) || width <= 0 || height <= 0) return;
    windowedW_ = width, windowedH_ = height;
  }

  bool windowDisplayMode(HWND w, DEVMODE* out) override {
    auto* win = get(w);
    if (!win) return false;
    Uint32 flags = SDL_GetWindowFlags(win->sdl);
    // FULLSCREEN_DESKTOP includes the FULLSCREEN bit, so this comparison passes only exclusive
    // fullscreen, the one case with a display mode of its own.
    if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != SDL_WINDOW_FULLSCREEN) return false;
    SDL_DisplayMode m;
    if (SDL_GetWindowDisplayMode(win->sdl, &m) != 0) return false;
    *out = DEVMODE{};
    out->bitsPerPel = SDL_BITSPERPIXEL(m.format);
    out->pelsWidth = static_cast<uint32_t>(m.w);
    out->pelsHeight = static_cast<uint32_t>(m.h);
    out->displayFrequency = static_cast<uint32_t>(m.refresh_rate);
    return true;
  }

  int swapInterval() override { return SDL_GL_GetSwapInterval(); }

  bool setSwapInterval(int interval) override {
    // SDL applies the interval to the current context.
    if (SDL_GL_SetSwapInterval(interval) == 0) return true;
    // Adaptive vsync is not offered everywhere: wait for every refresh then.
    return interval == -1 && SDL_GL_SetSwapInterval(1) == 0;
  }

  // Empty until a context has been handed out, and again after one is deleted.
  const char* rendererName() override { return contextRenderer_.c_str(); }

 private:
  // Starts only the video subsystem, once; later calls find it running.
  bool ensureVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }

  SdlWindow* get(HWND w) {
    auto* win = reinterpret_cast<SdlWindow*>(w);
    // Any other address, or this one after the window is destroyed, gives null, so such handles
    // make calls fail or do nothing.
    return win == &window_ && window_.sdl ? win : nullptr;
  }

  // Only bit depth, width and height must match; refresh rate is ignored and the first listed
  // match wins.
  bool findMode(const DEVMODE& want, SDL_DisplayMode* out) {
    int n = SDL_GetNumDisplayModes(display_);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(display_, i, &m) != 0) continue;
      if (SDL_BITSPERPIXEL(m.format) == want.bitsPerPel && static_cast<uint32_t>(m.w) == want.pelsWidth &&
          static_cast<uint32_t>(m.h) == want.pelsHeight) {
        *out = m;
        return true;
      }
    }
    return false;
  }

  // A display someone can see and dismiss a box on. The offscreen and dummy
  // drivers have none, and a box there would fail or wait for nobody.
  static bool realDisplay() {
    // A running driver decides; before video starts, the requested driver and the X11 or Wayland
    // display variables do.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver) return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (wanted && (std::strcmp(wanted, "offscreen") == 0 || std::strcmp(wanted, "dummy") == 0)) return false;
    return SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY");
  }

  using GetStringFn = const unsigned char* (*)(unsigned int);
  static GetStringFn glGetStringFn() {
    // Looked up through SDL at each call.
    return reinterpret_cast<GetStringFn>(SDL_GL_GetProcAddress("glGetString"));
  }

  // Window procedures by class name.
  std::map<std::string, WNDPROC> classes_;
  SdlWindow window_;
  SDL_DisplayMode fullscreenMode_{};
  bool haveFullscreenMode_ = false;
  // A context made by choosePixelFormat and not yet handed out; deleted here on a new probe or on
  // destroyWindow.
  SDL_GLContext probe_ = nullptr;
  std::string renderer_;         // the probe's
  std::string contextRenderer_;  // the context handed out
  int display_ = 0;
  int windowedW_ = 0, windowedH_ = 0;  // 0: the size SDL remembers
};

// Set by setPlatform; null means the SDL platform.
Platform* g_platform = nullptr;

}  // namespace

// Made on first call and kept until the program exits.
Platform* sdlPlatform() {
  static SdlPlatform p;
  return &p;
}

Platform& platform() { return g_platform ? *g_platform : *sdlPlatform(); }
void setPlatform(Platform* p) { g_platform = p; }
