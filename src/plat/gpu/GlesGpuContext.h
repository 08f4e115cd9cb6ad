#pragma once
// The GPU context on OpenGL ES 3.0. It draws into a framebuffer object of its own (the back
// buffer), so that the stage can show it under the display tree, and it needs an OpenGL ES 3.0
// context current on the calling thread for every call (the stage's, or a headless one).
//
// The device's depth range is -w..w; vertex programs are written for 0..w (see Gpu.h), so the
// vertex text is compiled with its main() renamed and a main() of ours around it that remaps z.

#include <array>
#include <map>

#include "plat/gpu/Gpu.h"

namespace plat {

class GlesGpuContext : public GpuContext {
 public:
  GlesGpuContext();
  ~GlesGpuContext() override;
  GlesGpuContext(const GlesGpuContext&) = delete;
  GlesGpuContext& operator=(const GlesGpuContext&) = delete;

  // Deletes every object of this context and makes it lost.
  void loseAll();
  // The back buffer's framebuffer object (0 before configureBackBuffer): the stage reads the
  // presented frame from it.
  uint32_t framebuffer() const { return fbo_; }
  // Forgets which GL state this context last set and unbinds its sampler objects: call before
  // other code draws on the same GL context (present() and the layer's compositing do).
  void invalidateState();

  bool lost() const override { return lost_; }
  std::string driverInfo() const override;
  void configureBackBuffer(int width, int height, bool depthAndStencil) override;
  int backBufferWidth() const override { return width_; }
  int backBufferHeight() const override { return height_; }
  GpuId createTexture(int side) override;
  void uploadTexture(GpuId texture, int level, int firstRow, int rows,
                     const uint32_t* pixels) override;
  GpuId createVertexBuffer(int vertexCount, int valuesPerVertex, GpuBufferUse use) override;
  void uploadVertices(GpuId buffer, const uint8_t* data, int firstVertex,
                      int vertexCount) override;
  GpuId createIndexBuffer(int indexCount) override;
  void uploadIndices(GpuId buffer, const uint8_t* data, int firstIndex, int indexCount) override;
  GpuId createProgram(std::string_view vertexText, std::string_view fragmentText) override;
  std::string lastProgramLog() const override { return programLog_; }
  void release(GpuId object) override;
  void setProgram(GpuId program) override;
  void setConstants(GpuStage stage, int firstRegister, const float* values,
                    int registerCount) override;
  void setTexture(int sampler, GpuId texture, GpuSampler mode = {}) override;
  void setVertexAttribute(int index, GpuId buffer, int offsetValues, int components) override;
  void setCulling(GpuCull cull) override { cull_ = cull; }
  void setDepthTest(bool depthWrite, GpuCompare compare) override;
  void setBlend(GpuBlend source, GpuBlend destination) override;
  void drawTriangles(GpuId indexBuffer, int firstIndex, int triangleCount) override;
  void clear(float red, float green, float blue, float alpha, float depth,
             uint32_t stencil) override;
  void present() override;
  std::vector<uint32_t> readBackBuffer() override;

 private:
  enum class Kind { Texture, VertexBuffer, IndexBuffer, Program };
  struct Object {
    Kind kind;
    uint32_t gl = 0;
    int side = 0;          // textures
    uint32_t levelsUploaded = 0;  // textures: bit n set when level n holds pixels
    int count = 0;         // buffers: vertices or indices
    int valuesPerVertex = 0;
    GpuBufferUse use = GpuBufferUse::Static;  // vertex buffers
    bool linked = false;   // programs
    int vcLocation = -1, vcSize = 0, fcLocation = -1, fcSize = 0;
  };
  struct Attribute {
    GpuId buffer = 0;
    int offsetValues = 0;
    int components = 0;
  };
  struct Sampler {
    GpuId texture = 0;
    GpuSampler mode;
  };

  Object* find(GpuId id, Kind kind);
  GpuId add(Object object);
  void deleteGl(const Object& object);
  void deleteBackBuffer();
  void applyState(const Object& program);
  void applyTexture(int unit, const Sampler& sampler);
  uint32_t compile(uint32_t type, const std::string& text);
  uint32_t samplerObject(const GpuSampler& mode);

  bool lost_ = false;
  int width_ = 0, height_ = 0;
  uint32_t fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
  uint32_t vao_ = 0;
  GpuId next_ = 1;
  std::map<GpuId, Object> objects_;
  std::string programLog_;

  GpuId program_ = 0;
  std::array<Attribute, kAttributes> attributes_{};
  std::array<Sampler, kSamplers> samplers_{};
  std::array<float, kVertexRegisters * 4> vc_{};
  std::array<float, kFragmentRegisters * 4> fc_{};
  GpuCull cull_ = GpuCull::None;
  bool depthWrite_ = true;
  GpuCompare compare_ = GpuCompare::Always;
  GpuBlend source_ = GpuBlend::One;
  GpuBlend destination_ = GpuBlend::Zero;
  std::vector<uint32_t> scratch_;
  // Sampler objects by mode (linear, mipLinear, repeat as three bits): changing a texture's own
  // parameters on every draw would make the driver revalidate it.
  std::array<uint32_t, 8> samplerObjects_{};

  // The GL state as this context last set it, so that a draw only sets what changed.
  struct Applied {
    bool valid = false;
    uint32_t program = 0;
    std::array<uint32_t, kSamplers> texture{};
    std::array<uint32_t, kSamplers> sampler{};
    int depthFunc = -1, depthMask = -1, blendSrc = -1, blendDst = -1, cull = -1;
    struct Attr {
      uint32_t buffer = 0;
      int offset = -1, components = -1, stride = -1;
    };
    std::array<Attr, kAttributes> attributes{};
  };
  Applied applied_;
};

}  // namespace plat
