#pragma once
// The GPU facility: a 3D layer beneath the 2D display tree that hands out drawing contexts.
//
// A context owns a back buffer (colour with depth and stencil), square 32-bit textures with mip
// levels, vertex buffers of 32-bit float values, 16-bit index buffers and programs compiled from
// GLSL ES 3.00 text. Its conventions are those of a "depth 0..1" device:
//  - vertex programs write clip coordinates whose z runs from 0 (near) to w (far); the backend
//    maps that onto the device's own range, so depth 0 is the near plane and 1 the far plane;
//  - a triangle is a front face when its vertices run clockwise on the screen; CullMode::Back
//    drops the others;
//  - textures are uploaded as premultiplied 0xAARRGGBB pixels (blue, green, red, alpha in memory
//    on a little-endian machine), row 0 at the top, which is v = 0 of the texture coordinates.
//
// Program interface (what a GLSL text may rely on):
//  - vertex attributes at locations 0, 1, ... as bound by setVertexAttribute;
//  - `uniform vec4 vc[kVertexRegisters];` and `uniform vec4 fc[kFragmentRegisters];` receive the
//    constant registers of setConstants (declare them only when used);
//  - `uniform sampler2D fs0;` ... `fs7` read the textures bound to samplers 0 to 7.
//
// A context can be lost (the device was reset, or simulateLoss() was called on its layer): from
// then on lost() is true, every call on it is ignored, create* calls answer 0 and nothing is drawn,
// so nothing ever draws with dead objects. The layer makes a new context and announces it like the
// first one; objects of the old context are not carried over.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

using GpuId = uint32_t;  // 0 is never an object

enum class GpuStage { Vertex, Fragment };
enum class GpuCull { None, Back };
enum class GpuCompare { Always, Less };
enum class GpuBlend { Zero, One, SourceAlpha, OneMinusSourceAlpha };
// How often a vertex buffer's contents change: Static ones are written once; Dynamic ones are
// rewritten as a whole every frame or so, while earlier frames that read them may still be in
// flight, and the backend keeps such a rewrite from waiting on those frames.
enum class GpuBufferUse { Static, Dynamic };

// How a sampler reads its texture. The default is what every program of the game samples with:
// bilinear within a level, linear between mip levels, coordinates repeating outside 0..1.
struct GpuSampler {
  bool linear = true;
  bool mipLinear = true;
  bool repeat = true;
};

class GpuContext {
 public:
  static constexpr int kVertexRegisters = 128;
  static constexpr int kFragmentRegisters = 28;
  static constexpr int kSamplers = 8;
  static constexpr int kAttributes = 8;

  virtual ~GpuContext() = default;

  virtual bool lost() const = 0;
  // A name for the log: the renderer in use ("llvmpipe ..." or "recording").
  virtual std::string driverInfo() const = 0;

  // Back buffer of width x height pixels (at least 1 each), no anti-aliasing; depthAndStencil
  // adds a 24-bit depth and an 8-bit stencil buffer. Draws before the first call are ignored.
  virtual void configureBackBuffer(int width, int height, bool depthAndStencil) = 0;
  virtual int backBufferWidth() const = 0;
  virtual int backBufferHeight() const = 0;

  // Square textures with a power-of-two side; level n has side max(1, side >> n).
  virtual GpuId createTexture(int side) = 0;
  // Rows firstRow .. firstRow + rows - 1 of a level: rows x (side >> level) premultiplied
  // 0xAARRGGBB values, rows from the top. A level may come whole or in several calls.
  virtual void uploadTexture(GpuId texture, int level, int firstRow, int rows,
                             const uint32_t* pixels) = 0;

  // valuesPerVertex 32-bit floats per vertex; data is little-endian, as the meshes keep it.
  virtual GpuId createVertexBuffer(int vertexCount, int valuesPerVertex, GpuBufferUse use) = 0;
  virtual void uploadVertices(GpuId buffer, const uint8_t* data, int firstVertex,
                              int vertexCount) = 0;
  virtual GpuId createIndexBuffer(int indexCount) = 0;
  // data: little-endian 16-bit vertex numbers.
  virtual void uploadIndices(GpuId buffer, const uint8_t* data, int firstIndex,
                             int indexCount) = 0;

  // Compiles and links; a compile or link error is logged with the driver's message and the
  // program draws nothing. Answers 0 only on a lost context.
  virtual GpuId createProgram(std::string_view vertexText, std::string_view fragmentText) = 0;
  // The driver's messages of the last createProgram (empty when it compiled cleanly).
  virtual std::string lastProgramLog() const = 0;

  virtual void release(GpuId object) = 0;

  // State for the next draws.
  virtual void setProgram(GpuId program) = 0;
  // values: registerCount registers of four floats each, written from firstRegister on.
  virtual void setConstants(GpuStage stage, int firstRegister, const float* values,
                            int registerCount) = 0;
  virtual void setTexture(int sampler, GpuId texture, GpuSampler mode = {}) = 0;
  // components floats at offsetValues floats into each vertex of buffer; buffer 0 unbinds.
  virtual void setVertexAttribute(int index, GpuId buffer, int offsetValues, int components) = 0;
  virtual void setCulling(GpuCull cull) = 0;
  virtual void setDepthTest(bool depthWrite, GpuCompare compare) = 0;
  virtual void setBlend(GpuBlend source, GpuBlend destination) = 0;

  virtual void drawTriangles(GpuId indexBuffer, int firstIndex, int triangleCount) = 0;
  virtual void clear(float red, float green, float blue, float alpha, float depth,
                     uint32_t stencil) = 0;
  // Ends the frame: the back buffer becomes what the layer shows.
  virtual void present() = 0;

  // The back buffer as straight-alpha 0xAARRGGBB, rows from the top (tests and screenshots).
  virtual std::vector<uint32_t> readBackBuffer() = 0;
};

using GpuContextRef = std::shared_ptr<GpuContext>;

// The stage's 3D layer.
class GpuLayer {
 public:
  using ContextListener = std::function<void(const GpuContextRef&)>;

  virtual ~GpuLayer() = default;

  // Listens for every context creation and asks for the first context. The listener is never
  // called from inside this call: the context arrives on the loop.
  virtual void requestContext(ContextListener listener) = 0;
  virtual GpuContextRef context() const = 0;

  virtual void setVisible(bool visible) = 0;
  virtual bool visible() const = 0;

  // Loses the current context as a device reset would and makes a new one, announced through
  // the listener on the loop.
  virtual void simulateLoss() = 0;
};

}  // namespace plat
