/*
 * Stands in for a graphics device by checking arguments, copying uploaded data into ordinary
 * memory and writing a text line for accepted calls. Create calls take ids from one counter and
 * file the object in a map by kind; set calls overwrite a running state, and a draw stores a copy
 * of it, so later changes don't alter earlier draws. Once the context is lost, its create, upload,
 * state and draw calls return before checking or recording anything. The layer makes its contexts
 * in tasks posted to the loop, so a listener hears of one only when the loop runs.
 */
#include "plat/gpu/GpuRecording.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "plat/loop/Loop.h"

namespace plat {

namespace {

// These words become part of the trace lines, so changing one changes the text that calls() hands
// out.
const char* CullName(GpuCull c) { return c == GpuCull::Back ? "back" : "none"; }
const char* CompareName(GpuCompare c) { return c == GpuCompare::Less ? "less" : "always"; }
const char* BlendName(GpuBlend b) {
  switch (b) {
    case GpuBlend::Zero: return "zero";
    case GpuBlend::One: return "one";
    case GpuBlend::SourceAlpha: return "srcalpha";
    case GpuBlend::OneMinusSourceAlpha: return "1-srcalpha";
  }
  // Reached only by a value outside the four enumerators.
  return "?";
}

}  // namespace

// Callers trace after their checks, so a call that throws leaves no line.
void RecordingGpuContext::trace(std::string line) { calls_.push_back(std::move(line)); }

// Sizes below 1 are raised to 1, so 0 x -5 gives a 1 x 1 buffer. The depth flag is kept only in
// the trace line.
void RecordingGpuContext::configureBackBuffer(int width, int height, bool depthAndStencil) {
  if (lost_) return;
  width_ = std::max(1, width);
  height_ = std::max(1, height);
  trace("backbuffer " + std::to_string(width_) + "x" + std::to_string(height_) +
        (depthAndStencil ? " depth" : ""));
}

GpuId RecordingGpuContext::createTexture(int side) {
  if (lost_) return 0;
  // A power of two has a single bit set, so side & (side - 1) is 0: 8 & 7 is 0, but 6 & 5 is 4 and
  // throws. The check precedes nextId(), so a refused side uses up no id.
  if (side <= 0 || (side & (side - 1)) != 0 || side > 8192)
    throw std::invalid_argument("texture side must be a power of two up to 8192");
  GpuId id = nextId();
  textures_[id].side = side;
  trace("texture " + std::to_string(id) + " side " + std::to_string(side));
  return id;
}

void RecordingGpuContext::uploadTexture(GpuId texture, int level, int firstRow, int rows,
                                        const uint32_t* pixels) {
  if (lost_) return;
  auto it = textures_.find(texture);
  if (it == textures_.end()) throw std::logic_error("upload to an unknown texture");
  // The shift reaches 0 just past the 1 x 1 level: side 8 has levels 0 to 3, and 8 >> 4 is 0,
  // which throws.
  if (level < 0 || (it->second.side >> level) == 0) throw std::out_of_range("no such mip level");
  int s = it->second.side >> level;
  // With s = 4 and firstRow = 3 only one row is left, so rows = 2 throws.
  if (firstRow < 0 || rows < 1 || rows > s - firstRow) throw std::out_of_range("no such rows");
  std::vector<uint32_t>& stored = it->second.levels[level];
  // The first piece sizes the whole level with zeros; for later pieces the size is unchanged and
  // rows already stored stay. For side 8, level 1, s is 4: two rows from row 2 fill pixels 8 to 15
  // of 16.
  stored.resize(size_t(s) * size_t(s));
  std::copy(pixels, pixels + size_t(s) * size_t(rows), stored.begin() + ptrdiff_t(firstRow) * s);
  // One line a level, however many pieces it came in.
  if (firstRow == 0)
    trace("upload texture " + std::to_string(texture) + " level " + std::to_string(level));
}

GpuId RecordingGpuContext::createVertexBuffer(int vertexCount, int valuesPerVertex,
                                              GpuBufferUse use) {
  if (lost_) return 0;
  GpuId id = nextId();
  Buffer& b = buffers_[id];
  b.count = vertexCount;
  b.valuesPerVertex = valuesPerVertex;
  b.use = use;
  // Contents start as zero bytes: 10 vertices of 8 values take 320 bytes.
  b.data.assign(size_t(vertexCount) * size_t(valuesPerVertex) * 4, 0);
  trace("vertexbuffer " + std::to_string(id) + " " + std::to_string(vertexCount) +
        (use == GpuBufferUse::Dynamic ? " dynamic" : " static"));
  return id;
}

void RecordingGpuContext::uploadVertices(GpuId buffer, const uint8_t* data, int firstVertex,
                                         int vertexCount) {
  if (lost_) return;
  auto it = buffers_.find(buffer);
  // Vertex and index buffers share one map, so the index flag is what tells them apart.
  if (it == buffers_.end() || it->second.index) throw std::logic_error("not a vertex buffer");
  Buffer& b = it->second;
  if (firstVertex < 0 || vertexCount < 0 || firstVertex + vertexCount > b.count)
    throw std::out_of_range("vertex upload outside the buffer");
  // Four bytes a value: with 8 values per vertex the stride is 32, and vertex 3 starts at byte 96.
  size_t stride = size_t(b.valuesPerVertex) * 4;
  std::memcpy(b.data.data() + size_t(firstVertex) * stride, data, size_t(vertexCount) * stride);
  ++b.uploads;
  trace("upload vertices " + std::to_string(buffer) + " " + std::to_string(firstVertex) + "+" +
        std::to_string(vertexCount));
}

GpuId RecordingGpuContext::createIndexBuffer(int indexCount) {
  if (lost_) return 0;
  GpuId id = nextId();
  Buffer& b = buffers_[id];
  b.index = true;
  b.count = indexCount;
  b.data.assign(size_t(indexCount) * 2, 0);
  trace("indexbuffer " + std::to_string(id) + " " + std::to_string(indexCount));
  return id;
}

void RecordingGpuContext::uploadIndices(GpuId buffer, const uint8_t* data, int firstIndex,
                                        int indexCount) {
  if (lost_) return;
  auto it = buffers_.find(buffer);
  if (it == buffers_.end() || !it->second.index) throw std::logic_error("not an index buffer");
  Buffer& b = it->second;
  if (firstIndex < 0 || indexCount < 0 || firstIndex + indexCount > b.count)
    throw std::out_of_range("index upload outside the buffer");
  std::memcpy(b.data.data() + size_t(firstIndex) * 2, data, size_t(indexCount) * 2);
  ++b.uploads;
  trace("upload indices " + std::to_string(buffer) + " " + std::to_string(firstIndex) + "+" +
        std::to_string(indexCount));
}

// The texts are stored, not compiled, so any text gets a nonzero id while the context isn't lost.
GpuId RecordingGpuContext::createProgram(std::string_view vertexText,
                                         std::string_view fragmentText) {
  if (lost_) return 0;
  GpuId id = nextId();
  programs_[id] = Program{std::string(vertexText), std::string(fragmentText)};
  trace("program " + std::to_string(id));
  return id;
}

void RecordingGpuContext::release(GpuId object) {
  if (lost_) return;
  // The maps share one id counter, so at most one erase finds the object. Id 0 or an id already
  // released leaves no trace line.
  bool found = textures_.erase(object) + buffers_.erase(object) + programs_.erase(object) > 0;
  if (found) trace("release " + std::to_string(object));
}

void RecordingGpuContext::setProgram(GpuId program) {
  if (lost_) return;
  state_.program = program;
  trace("setProgram " + std::to_string(program));
}

void RecordingGpuContext::setConstants(GpuStage stage, int firstRegister, const float* values,
                                       int registerCount) {
  if (lost_) return;
  // The end may equal the limit: fragment register 27 with a count of 1 fits the 28 registers, a
  // count of 2 throws.
  int limit = stage == GpuStage::Vertex ? kVertexRegisters : kFragmentRegisters;
  if (firstRegister < 0 || registerCount < 0 || firstRegister + registerCount > limit)
    throw std::out_of_range("constant registers outside the register file");
  // Registers are four floats wide, so two registers from 4 on fill floats 16 to 23. Fragment
  // values aren't stored; just their range is traced.
  if (stage == GpuStage::Vertex)
    std::copy(values, values + registerCount * 4, vertexRegisters_.begin() + firstRegister * 4);
  trace(std::string("setConstants ") + (stage == GpuStage::Vertex ? "vert " : "frag ") +
        std::to_string(firstRegister) + "+" + std::to_string(registerCount));
}

// The sampler mode is left unnamed because neither the state nor the trace records it.
void RecordingGpuContext::setTexture(int sampler, GpuId texture, GpuSampler) {
  if (lost_) return;
  if (sampler < 0 || sampler >= kSamplers) throw std::out_of_range("no such sampler");
  state_.textures[sampler] = texture;
  trace("setTexture " + std::to_string(sampler) + " " + std::to_string(texture));
}

void RecordingGpuContext::setVertexAttribute(int index, GpuId buffer, int offsetValues,
                                             int components) {
  if (lost_) return;
  if (index < 0 || index >= kAttributes) throw std::out_of_range("no such attribute");
  state_.attributes[index] = Attribute{buffer, offsetValues, components};
  trace("setAttribute " + std::to_string(index) + " " + std::to_string(buffer) + " +" +
        std::to_string(offsetValues) + " x" + std::to_string(components));
}

void RecordingGpuContext::setCulling(GpuCull cull) {
  if (lost_) return;
  state_.cull = cull;
  trace(std::string("setCulling ") + CullName(cull));
}

void RecordingGpuContext::setDepthTest(bool depthWrite, GpuCompare compare) {
  if (lost_) return;
  state_.depthWrite = depthWrite;
  state_.compare = compare;
  trace(std::string("setDepthTest ") + (depthWrite ? "write " : "nowrite ") +
        CompareName(compare));
}

void RecordingGpuContext::setBlend(GpuBlend source, GpuBlend destination) {
  if (lost_) return;
  state_.source = source;
  state_.destination = destination;
  trace(std::string("setBlend ") + BlendName(source) + " " + BlendName(destination));
}

void RecordingGpuContext::drawTriangles(GpuId indexBuffer, int firstIndex, int triangleCount) {
  if (lost_) return;
  // The copy brings in program, textures, attributes and render modes; the draw's own arguments go
  // into the copy only, so state_ never carries them over to the next draw.
  Draw d = state_;
  d.indexBuffer = indexBuffer;
  d.firstIndex = firstIndex;
  d.triangleCount = triangleCount;
  // Sixteen floats are registers 0 to 3, taken now because later setConstants calls overwrite
  // them.
  std::copy(vertexRegisters_.begin(), vertexRegisters_.begin() + 16, d.vertexRegisters0to3.begin());
  draws_.push_back(d);
  trace("draw " + std::to_string(indexBuffer) + " " + std::to_string(triangleCount));
}

void RecordingGpuContext::clear(float red, float green, float blue, float alpha, float depth,
                                uint32_t stencil) {
  if (lost_) return;
  trace("clear " + std::to_string(red) + " " + std::to_string(green) + " " +
        std::to_string(blue) + " " + std::to_string(alpha) + " " + std::to_string(depth) + " " +
        std::to_string(stencil));
}

void RecordingGpuContext::present() {
  if (lost_) return;
  ++presents_;
  trace("present");
}

// Nothing is rasterised, so the pixels are all 0; before configureBackBuffer the result is empty.
std::vector<uint32_t> RecordingGpuContext::readBackBuffer() {
  return std::vector<uint32_t>(size_t(width_) * size_t(height_), 0);
}

// Null for an unknown or released id. The pointer stays good while other objects come and go,
// since std::map doesn't move its entries, but ends with the object's release. Losing the context
// removes no objects, so they can still be looked up.
const RecordingGpuContext::Texture* RecordingGpuContext::texture(GpuId id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? nullptr : &it->second;
}

const RecordingGpuContext::Buffer* RecordingGpuContext::buffer(GpuId id) const {
  auto it = buffers_.find(id);
  return it == buffers_.end() ? nullptr : &it->second;
}

const RecordingGpuContext::Program* RecordingGpuContext::program(GpuId id) const {
  auto it = programs_.find(id);
  return it == programs_.end() ? nullptr : &it->second;
}

bool RecordingGpuContext::exists(GpuId id) const {
  return textures_.count(id) || buffers_.count(id) || programs_.count(id);
}

size_t RecordingGpuContext::liveObjects() const {
  return textures_.size() + buffers_.size() + programs_.size();
}

// Objects, bound state, constant registers and upload counts stay, so a draw after this still
// shows bindings made before it.
void RecordingGpuContext::clearRecord() {
  calls_.clear();
  draws_.clear();
  presents_ = 0;
}

RecordingGpuLayer::RecordingGpuLayer(Loop& loop) : loop_(loop), alive_(std::make_shared<bool>(true)) {}

RecordingGpuLayer::~RecordingGpuLayer() { *alive_ = false; }

void RecordingGpuLayer::requestContext(ContextListener listener) {
  listener_ = std::move(listener);
  ++requests_;
  announceNew();
}

void RecordingGpuLayer::simulateLoss() {
  // The old context is lost at once, but current_ keeps pointing to it until the posted task runs.
  if (current_) current_->markLost();
  announceNew();
}

void RecordingGpuLayer::announceNew() {
  // The task can outlive the layer, so it holds only a weak reference and tests it before touching
  // any member through this.
  std::weak_ptr<bool> alive = alive_;
  loop_.post([this, alive] {
    auto a = alive.lock();
    if (!a || !*a) return;
    // Set before the listener runs, so context() already answers the new one inside it. The
    // listener is read here, not when posting, so a task still waiting calls the latest one.
    current_ = std::make_shared<RecordingGpuContext>();
    if (listener_) listener_(current_);
  });
}

}  // namespace plat
