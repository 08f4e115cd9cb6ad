#pragma once
// An OpenGL ES 3.0 context with a drawable of the stage's size: the SDL window's own surface, or
// headless an EGL surfaceless context (Mesa llvmpipe, no display server) drawing into a
// framebuffer object with colour (an RGBA8 texture) and depth-stencil (24/8) attachments.
//
// Drawing code binds framebuffer() (not 0) and sets the viewport to width() x height(). Rows run
// bottom-up as usual in GL; readPixels() turns them top-down.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace plat {

class GlContext {
 public:
  // Throws std::runtime_error with EGL's reason when no context can be made.
  static std::unique_ptr<GlContext> CreateHeadless(int width, int height);
  static std::unique_ptr<GlContext> CreateForWindow(SDL_Window* window);
  virtual ~GlContext() = default;

  virtual void makeCurrent() = 0;
  // The framebuffer that is shown: 0 for a window, the offscreen FBO headless.
  virtual unsigned framebuffer() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Headless: reallocates the offscreen buffers. Window: takes the window's drawable size.
  virtual void resize(int width, int height) = 0;
  // Shows the frame (swaps a window's buffers; headless does nothing but finish).
  virtual void present() = 0;
  virtual bool headless() const = 0;
  // GL_RENDERER and GL_VERSION, for the log ("llvmpipe ..." headless).
  virtual std::string describe() const = 0;

  // The current colour buffer as straight-alpha 0xAARRGGBB pixels, top row first.
  std::vector<uint32_t> readPixels();
  // Whether writeRgba can replace pixels of the colour buffer without drawing (headless).
  virtual bool writable() const { return false; }
  // Replaces the part (x, y, w, h) (rows counted from the top) of the colour buffer with `rows`:
  // w x h pixels as RGBA bytes, bottom row first (see OpaqueRgba.h). False when it cannot: not
  // writable(), or the part is not inside the buffer.
  virtual bool writeRgba(const uint32_t* rows, int x, int y, int w, int h);
};

}  // namespace plat
