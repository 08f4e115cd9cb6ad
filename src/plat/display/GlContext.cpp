/*
 * Provides the GL context behind a stage in two forms, which the factories at the end pick
 * between. One owns an EGL context without a surface and draws into its own framebuffer object;
 * the other wraps an SDL window and draws into framebuffer 0. Each constructor makes its context
 * current and then calls resize(), so width(), height() and framebuffer() are usable as soon as
 * the object exists. Reading pixels back is shared code built on those virtual calls, while
 * writing pixels directly works only headless, where the colour buffer is a texture.
 */
#include "plat/display/GlContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <SDL.h>

#include <cstring>
#include <stdexcept>

namespace plat {
namespace {

std::string EglError(const char* what) {
  char buf[96];
  snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, eglGetError());
  return buf;
}

// glGetString returns null when no context is current, and such a value shows up as "?".
std::string DescribeCurrent() {
  auto str = [](GLenum e) {
    const GLubyte* s = glGetString(e);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return str(GL_RENDERER) + ", " + str(GL_VERSION);
}

// EGL without any window system: Mesa's surfaceless platform, drawing into an FBO.
class HeadlessContext : public GlContext {
 public:
  HeadlessContext(int w, int h) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // Without the extension's entry point dpy_ stays EGL_NO_DISPLAY, so the next test goes
    // straight to the default display.
    if (getPlatformDisplay) {
      dpy_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (dpy_ == EGL_NO_DISPLAY || !eglInitialize(dpy_, nullptr, nullptr)) {
      // Not Mesa: the driver's default display, still drawing into our framebuffer only.
      dpy_ = eglGetDisplay(EGL_DEFAULT_DISPLAY);
      if (dpy_ == EGL_NO_DISPLAY || !eglInitialize(dpy_, nullptr, nullptr)) {
        throw std::runtime_error(EglError("gl: no headless EGL display"));
      }
    }
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
      eglTerminate(dpy_);
      throw std::runtime_error(EglError("gl: eglBindAPI"));
    }
    // A surface type of 0 accepts configs that support no surface at all. Left out, EGL would ask
    // for window support, which a display without windows may not offer.
    const EGLint cfgAttrs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0,
                               EGL_NONE};
    EGLConfig cfg = nullptr;
    EGLint count = 0;
    // With no matching config the context is requested with none, which works where EGL supports
    // contexts without a config and otherwise fails at eglCreateContext.
    if (!eglChooseConfig(dpy_, cfgAttrs, &cfg, 1, &count) || count < 1) cfg = nullptr;
    const EGLint ctxAttrs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                               EGL_NONE};
    ctx_ = eglCreateContext(dpy_, cfg, EGL_NO_CONTEXT, ctxAttrs);
    if (ctx_ == EGL_NO_CONTEXT) {
      // The reason is read before eglTerminate, whose own result would replace it.
      std::string err = EglError("gl: eglCreateContext (GLES 3.0)");
      eglTerminate(dpy_);
      throw std::runtime_error(err);
    }
    makeCurrent();
    resize(w, h);
  }
  ~HeadlessContext() override {
    // The GL deletions act on whichever context is current, so this one is made current first. It
    // is released again before eglDestroyContext, because EGL puts off destroying a context that
    // is still current.
    eglMakeCurrent(dpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (colour_) glDeleteTextures(1, &colour_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    eglMakeCurrent(dpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(dpy_, ctx_);
    // The display stays initialised for the process (EGL hands out the same one again):
    // terminating it would unload the driver, and the next stage would load it anew.
  }
  void makeCurrent() override {
    if (!eglMakeCurrent(dpy_, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx_)) {
      throw std::runtime_error(EglError("gl: eglMakeCurrent"));
    }
  }
  unsigned framebuffer() const override { return fbo_; }
  int width() const override { return w_; }
  int height() const override { return h_; }
  // Sizes below 1 become 1, since an attachment of zero size would make the framebuffer
  // incomplete. The GL names are created once and only their storage is replaced, so framebuffer()
  // keeps its value across resizes, but the old picture is lost.
  void resize(int w, int h) override {
    w = std::max(1, w);
    h = std::max(1, h);
    if (w == w_ && h == h_ && fbo_) return;
    makeCurrent();
    if (!fbo_) {
      glGenFramebuffers(1, &fbo_);
      glGenTextures(1, &colour_);
      glGenRenderbuffers(1, &depth_);
    }
    // The colour buffer is a texture, so that writeRgba can replace its pixels directly.
    glBindTexture(GL_TEXTURE_2D, colour_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, which this texture does not have.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
      throw std::runtime_error("gl: the offscreen framebuffer is incomplete");
    }
    w_ = w;
    h_ = h;
  }
  // There is nothing to swap: the flush only hands the queued commands to the driver and does not
  // wait for them.
  void present() override { glFlush(); }
  bool headless() const override { return true; }
  std::string describe() const override { return DescribeCurrent(); }

  bool writable() const override { return true; }
  // Binds the texture without calling makeCurrent(), so this context must already be current. An
  // empty part counts as done, even when its position lies outside the buffer.
  bool writeRgba(const uint32_t* rows, int x, int y, int w, int h) override {
    if (w <= 0 || h <= 0) return true;
    // Comparing with w_ - w instead of adding x + w avoids integer overflow for a large x. In a
    // buffer 100 wide, a part 30 wide fits up to x = 70.
    if (x < 0 || y < 0 || x > w_ - w || y > h_ - h) return false;
    glBindTexture(GL_TEXTURE_2D, colour_);
    // Unpack settings belong to the context and may hold values left by other drawing code; these
    // make GL read `rows` as tightly packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    // GL counts rows from the bottom. With h_ = 100, y = 10 and h = 20 the upload starts at GL row
    // 70 and covers 70 to 89, which are rows 29 to 10 from the top.
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, h_ - (y + h), w, h, GL_RGBA, GL_UNSIGNED_BYTE, rows);
    return true;
  }

 private:
  EGLDisplay dpy_ = EGL_NO_DISPLAY;
  EGLContext ctx_ = EGL_NO_CONTEXT;
  GLuint fbo_ = 0, colour_ = 0, depth_ = 0;
  int w_ = 0, h_ = 0;
};

class WindowContext : public GlContext {
 public:
  // The window is borrowed: it must outlive this object, and the destructor deletes only the GL
  // context.
  explicit WindowContext(SDL_Window* window) : window_(window) {
    ctx_ = SDL_GL_CreateContext(window);
    if (!ctx_) throw std::runtime_error(std::string("gl: ") + SDL_GetError());
    makeCurrent();
    // Applies to the current context, hence after makeCurrent().
    SDL_GL_SetSwapInterval(0);  // the loop paces frames
    resize(0, 0);
  }
  ~WindowContext() override { SDL_GL_DeleteContext(ctx_); }
  void makeCurrent() override { SDL_GL_MakeCurrent(window_, ctx_); }
  unsigned framebuffer() const override { return 0; }
  int width() const override { return w_; }
  int height() const override { return h_; }
  // The arguments are ignored. The drawable size in pixels can exceed the window size on
  // high-density displays, and it is refreshed only by this call.
  void resize(int, int) override { SDL_GL_GetDrawableSize(window_, &w_, &h_); }
  void present() override { SDL_GL_SwapWindow(window_); }
  bool headless() const override { return false; }
  std::string describe() const override { return DescribeCurrent(); }

 private:
  SDL_Window* window_;
  SDL_GLContext ctx_ = nullptr;
  int w_ = 0, h_ = 0;
};

}  // namespace

std::unique_ptr<GlContext> GlContext::CreateHeadless(int width, int height) {
  return std::make_unique<HeadlessContext>(width, height);
}

std::unique_ptr<GlContext> GlContext::CreateForWindow(SDL_Window* window) {
  return std::make_unique<WindowContext>(window);
}

bool GlContext::writeRgba(const uint32_t*, int, int, int, int) { return false; }

// Leaves framebuffer() bound. For a window, call it before present(), as the back buffer's
// contents are undefined after a swap.
std::vector<uint32_t> GlContext::readPixels() {
  makeCurrent();
  int w = width(), h = height();
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<uint32_t> out(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    // Output row 0 comes from the last GL row, h - 1.
    const uint8_t* src = rgba.data() + static_cast<size_t>(h - 1 - y) * w * 4;
    uint32_t* dst = out.data() + static_cast<size_t>(y) * w;
    for (int x = 0; x < w; ++x, src += 4) {
      // Bytes 10 20 30 FF (hex, in R, G, B, A order) become 0xFF102030.
      dst[x] = (uint32_t{src[3]} << 24) | (uint32_t{src[0]} << 16) | (uint32_t{src[1]} << 8) |
               src[2];
    }
  }
  return out;
}

}  // namespace plat
