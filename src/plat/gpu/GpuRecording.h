#pragma once
// A GPU facility that draws nothing and remembers everything it was asked: objects with their
// uploaded contents, the render state in force at each draw and a one-line trace of every call.
// Unit tests check through it what would have been sent to the device.

#include <array>
#include <map>
#include <string>
#include <vector>

#include "plat/gpu/Gpu.h"

namespace plat {

class Loop;

class RecordingGpuContext : public GpuContext {
 public:
  struct Texture {
    int side = 0;
    std::map<int, std::vector<uint32_t>> levels;  // level -> pixels
  };
  struct Buffer {
    bool index = false;
    int count = 0;            // vertices or indices
    int valuesPerVertex = 0;  // vertex buffers only
    GpuBufferUse use = GpuBufferUse::Static;  // vertex buffers only
    int uploads = 0;          // upload calls into it so far
    std::vector<uint8_t> data;
  };
  struct Program {
    std::string vertexText;
    std::string fragmentText;
  };
  struct Attribute {
    GpuId buffer = 0;
    int offsetValues = 0;
    int components = 0;
  };
  // The state in force when a draw was issued.
  struct Draw {
    GpuId program = 0;
    GpuId indexBuffer = 0;
    int firstIndex = 0;
    int triangleCount = 0;
    std::array<GpuId, kSamplers> textures{};
    std::array<Attribute, kAttributes> attributes{};
    GpuCull cull = GpuCull::None;
    bool depthWrite = true;
    GpuCompare compare = GpuCompare::Always;
    GpuBlend source = GpuBlend::One;
    GpuBlend destination = GpuBlend::Zero;
    std::array<float, 16> vertexRegisters0to3{};  // registers 0..3 of the vertex stage
  };

  RecordingGpuContext() = default;

  // Makes this context lost, as a device reset would.
  void markLost() { lost_ = true; }

  bool lost() const override { return lost_; }
  std::string driverInfo() const override { return "recording"; }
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
  std::string lastProgramLog() const override { return {}; }
  void release(GpuId object) override;
  void setProgram(GpuId program) override;
  void setConstants(GpuStage stage, int firstRegister, const float* values,
                    int registerCount) override;
  void setTexture(int sampler, GpuId texture, GpuSampler mode = {}) override;
  void setVertexAttribute(int index, GpuId buffer, int offsetValues, int components) override;
  void setCulling(GpuCull cull) override;
  void setDepthTest(bool depthWrite, GpuCompare compare) override;
  void setBlend(GpuBlend source, GpuBlend destination) override;
  void drawTriangles(GpuId indexBuffer, int firstIndex, int triangleCount) override;
  void clear(float red, float green, float blue, float alpha, float depth,
             uint32_t stencil) override;
  void present() override;
  std::vector<uint32_t> readBackBuffer() override;

  // What was recorded.
  const std::vector<std::string>& calls() const { return calls_; }
  const std::vector<Draw>& draws() const { return draws_; }
  const Texture* texture(GpuId id) const;
  const Buffer* buffer(GpuId id) const;
  const Program* program(GpuId id) const;
  bool exists(GpuId id) const;
  size_t liveObjects() const;
  int presents() const { return presents_; }
  void clearRecord();

 private:
  GpuId nextId() { return next_++; }
  void trace(std::string line);

  bool lost_ = false;
  int width_ = 0;
  int height_ = 0;
  GpuId next_ = 1;
  std::map<GpuId, Texture> textures_;
  std::map<GpuId, Buffer> buffers_;
  std::map<GpuId, Program> programs_;
  Draw state_;  // the current state; draws_ keeps copies
  std::array<float, kVertexRegisters * 4> vertexRegisters_{};
  std::vector<std::string> calls_;
  std::vector<Draw> draws_;
  int presents_ = 0;
};

// The matching layer: contexts are RecordingGpuContexts, announced on the loop.
class RecordingGpuLayer : public GpuLayer {
 public:
  explicit RecordingGpuLayer(Loop& loop);
  ~RecordingGpuLayer() override;

  void requestContext(ContextListener listener) override;
  GpuContextRef context() const override { return current_; }
  void setVisible(bool visible) override { visible_ = visible; }
  bool visible() const override { return visible_; }
  void simulateLoss() override;

  RecordingGpuContext* recording() const { return current_.get(); }
  int requests() const { return requests_; }

 private:
  void announceNew();

  Loop& loop_;
  std::shared_ptr<bool> alive_;
  ContextListener listener_;
  std::shared_ptr<RecordingGpuContext> current_;
  bool visible_ = true;
  int requests_ = 0;
};

}  // namespace plat
