#pragma once
// Draws one premultiplied ARGB picture (Cairo's ARGB32 bytes) over the current framebuffer as a
// full-viewport textured quad. Needs a current GLES 3.0 context for its whole life.

#include <cstdint>

namespace plat {

class OverlayQuad {
 public:
  OverlayQuad();
  ~OverlayQuad();
  OverlayQuad(const OverlayQuad&) = delete;
  OverlayQuad& operator=(const OverlayQuad&) = delete;

  // Replaces the part (x, y, w, h) of a width x height picture; `stride` in bytes, rows top first.
  // A new size replaces the whole picture.
  void upload(const uint8_t* data, int width, int height, int stride, int x, int y, int w, int h);
  // Blends the part (x, y, w, h) of the picture over framebuffer `fbo` of width x height.
  // `overBlack`: that part of the framebuffer is opaque black, so the picture is copied instead.
  void draw(unsigned fbo, int width, int height, int x, int y, int w, int h, bool overBlack);

 private:
  unsigned program_ = 0, vao_ = 0, texture_ = 0;
  int texW_ = 0, texH_ = 0;
  int samplerLoc_ = -1;
};

}  // namespace plat
