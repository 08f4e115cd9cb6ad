#pragma once
// The game's two GPU programs, "MatTrans-MipMap" and "MatTrans-MipMapAlpha", as GLSL ES 3.00.
// The vertex stage multiplies (x, y, z, 1) by the matrix in vertex registers 0 to 3 (one row
// each) and passes (u, v) on. The fragment stage samples sampler 0; the GPU facility samples it
// bilinearly within a level, linearly between levels and repeating outside 0..1. The alpha variant
// drops every fragment whose sample has an alpha above 0 (minus alpha below zero) and keeps the
// fully transparent ones (the game registers it but draws nothing with it).

class MatTransPrograms {
 public:
  static constexpr const char* kMipMapId = "MatTrans-MipMap";
  static constexpr const char* kMipMapAlphaId = "MatTrans-MipMapAlpha";

  static constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 va0;
layout(location = 1) in vec2 va1;
uniform vec4 vc[4];
out vec2 v0;
void main() {
  vec4 p = vec4(va0, 1.0);
  gl_Position = vec4(dot(vc[0], p), dot(vc[1], p), dot(vc[2], p), dot(vc[3], p));
  v0 = va1;
}
)";

  static constexpr const char* kFragment = R"(#version 300 es
precision highp float;
uniform sampler2D fs0;
in vec2 v0;
out vec4 oc;
void main() {
  oc = texture(fs0, v0);
}
)";

  static constexpr const char* kFragmentAlpha = R"(#version 300 es
precision highp float;
uniform sampler2D fs0;
in vec2 v0;
out vec4 oc;
void main() {
  vec4 t = texture(fs0, v0);
  if (-t.a < 0.0) discard;
  oc = t;
}
)";
};
