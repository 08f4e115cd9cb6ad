/*
 * Draws indexed triangles with OpenGL ES 3 into an off-screen framebuffer whose pixels can be read
 * back. GL objects sit in one table keyed by id, while programs, constants, textures, attributes
 * and blend or depth modes are only recorded by their setters. A draw then compares most of that
 * record with what was last applied and sends the differences. Other code shares the GL context,
 * so invalidateState must drop the applied record whenever that code may have changed GL state.
 * configureBackBuffer has to come before drawing, and after loseAll creation returns 0 while
 * uploads and draws do nothing.
 */
#include "plat/gpu/GlesGpuContext.h"

#include <GLES3/gl3.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "plat/Log.h"

namespace plat {

namespace {

GLenum BlendFactorGl(GpuBlend b) {
  switch (b) {
    case GpuBlend::Zero: return GL_ZERO;
    case GpuBlend::One: return GL_ONE;
    case GpuBlend::SourceAlpha: return GL_SRC_ALPHA;
    case GpuBlend::OneMinusSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
  }
  return GL_ONE;
}

GLenum UsageGl(GpuBufferUse use) {
  return use == GpuBufferUse::Dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
}

// Puts our main() around the program's own: the program's is renamed by a macro defined right
// after its #version line, and ours remaps clip z from 0..w to the device's -w..w.
std::string WrapVertexText(std::string_view text) {
  std::string src(text);
  size_t insertAt = 0;
  // GLSL demands that #version come before everything but blanks and comments, so the macro goes
  // on the line after it, or at the very start when the text does not begin with #version.
  if (src.rfind("#version", 0) == 0) {
    size_t eol = src.find('\n');
    insertAt = eol == std::string::npos ? src.size() : eol + 1;
    if (eol == std::string::npos) src += '\n', insertAt = src.size();
  }
  // The #line directive keeps the compiler's messages on the line numbers of the program's own
  // text, whose second line follows here.
  src.insert(insertAt, "#define main plat_program_main\n#line 2\n");
  // The macro has to be undone first, or our main would be renamed as well. With w = 2 the
  // remapping takes z 0 to -2, 1 to 0 and 2 to 2.
  src +=
      "\n#undef main\n"
      "void main() {\n"
      "  plat_program_main();\n"
      "  gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;\n"
      "}\n";
  return src;
}

// A power of two has a single bit set: 8 & 7 is 0, while 12 & 11 is 8. Zero would pass the bit
// test, hence v > 0.
bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// Vertex floats and 16-bit indices go to the driver as the little-endian bytes the meshes keep;
// GL reads them in the host's order, so the two must agree.
static_assert(std::endian::native == std::endian::little,
              "vertex and index streams are uploaded as they are: a little-endian host is needed");

}  // namespace

// A GL context must already be current. The vertex array of our own keeps attribute and index
// buffer bindings apart from those of other code on the context.
GlesGpuContext::GlesGpuContext() { glGenVertexArrays(1, &vao_); }

GlesGpuContext::~GlesGpuContext() { loseAll(); }

// Runs its work once, so the destructor may follow an explicit call. The deletes are GL calls and
// need the context still current.
void GlesGpuContext::loseAll() {
  if (lost_) return;
  lost_ = true;
  for (auto& [id, object] : objects_) deleteGl(object);
  objects_.clear();
  deleteBackBuffer();
  // Sampler objects are made on demand, so a 0 entry is one that was never needed.
  for (uint32_t& so : samplerObjects_) {
    if (so) glDeleteSamplers(1, &so);
    so = 0;
  }
  if (vao_) glDeleteVertexArrays(1, &vao_);
  vao_ = 0;
}

std::string GlesGpuContext::driverInfo() const {
  // glGetString gives null on failure, for instance with no current context, so neither string is
  // taken for granted.
  const GLubyte* r = glGetString(GL_RENDERER);
  const GLubyte* v = glGetString(GL_VERSION);
  std::string info = r ? reinterpret_cast<const char*>(r) : "unknown renderer";
  if (v) info += std::string(" / ") + reinterpret_cast<const char*>(v);
  return info;
}

// An id of another kind is treated like an unknown one: a vertex buffer's id looked up as a
// texture yields null.
GlesGpuContext::Object* GlesGpuContext::find(GpuId id, Kind kind) {
  auto it = objects_.find(id);
  if (it == objects_.end() || it->second.kind != kind) return nullptr;
  return &it->second;
}

GpuId GlesGpuContext::add(Object object) {
  // The counter only moves forward here, so the id of a released object does not come to name a
  // newer one.
  GpuId id = next_++;
  objects_.emplace(id, object);
  return id;
}

void GlesGpuContext::deleteGl(const Object& o) {
  switch (o.kind) {
    case Kind::Texture: glDeleteTextures(1, &o.gl); break;
    case Kind::VertexBuffer:
    case Kind::IndexBuffer: glDeleteBuffers(1, &o.gl); break;
    case Kind::Program: glDeleteProgram(o.gl); break;
  }
}

void GlesGpuContext::deleteBackBuffer() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
  if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
  // Zeroed names make a second call harmless, and fbo_ == 0 is how drawing, clearing and reading
  // back tell that there is no back buffer.
  fbo_ = colorRb_ = depthRb_ = 0;
}

// Builds a new framebuffer in place of the old one, whose contents are lost. Sizes below 1 are
// raised to 1.
void GlesGpuContext::configureBackBuffer(int width, int height, bool depthAndStencil) {
  if (lost_) return;
  width = std::max(1, width);
  height = std::max(1, height);
  // The framebuffer binding and viewport are set by applyState only while the applied record is
  // invalid; without this the next draw would keep the old viewport.
  invalidateState();
  deleteBackBuffer();
  width_ = width;
  height_ = height;
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &colorRb_);
  glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
  if (depthAndStencil) {
    glGenRenderbuffers(1, &depthRb_);
    glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              depthRb_);
  }
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    LogWarning("gpu", "back buffer " + std::to_string(width) + "x" + std::to_string(height) +
                          " is incomplete");
  }
}

GpuId GlesGpuContext::createTexture(int side) {
  if (lost_) return 0;
  if (!PowerOfTwo(side) || side > 8192) throw std::invalid_argument("texture side must be a power of two up to 8192");
  Object o{Kind::Texture};
  o.side = side;
  glGenTextures(1, &o.gl);
  applied_.texture.fill(UINT32_MAX);  // the active unit's binding changes here
  glBindTexture(GL_TEXTURE_2D, o.gl);
  // Counts the full mip chain: side 8 has levels of 8, 4, 2 and 1, so levels ends at 4.
  int levels = 1;
  while ((side >> levels) > 0) ++levels;
  glTexStorage2D(GL_TEXTURE_2D, levels, GL_RGBA8, side, side);
  // Only level 0 may be sampled for now; uploadTexture raises the limit as further levels arrive.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  return add(o);
}

// pixels holds rows * s words of 0xAARRGGBB, tightly packed, where s is the side of the chosen
// level. Bad levels or rows throw before any GL call.
void GlesGpuContext::uploadTexture(GpuId texture, int level, int firstRow, int rows,
                                   const uint32_t* pixels) {
  if (lost_) return;
  Object* o = find(texture, Kind::Texture);
  if (!o) throw std::logic_error("upload to an unknown texture");
  // Each level halves the side, so a texture of side 8 ends at level 3: 8 >> 4 is 0 and is
  // refused.
  if (level < 0 || (o->side >> level) == 0) throw std::out_of_range("no such mip level");
  int s = o->side >> level;
  // Subtracting from s rather than adding firstRow and rows keeps the test free of integer
  // overflow.
  if (firstRow < 0 || rows < 1 || rows > s - firstRow) throw std::out_of_range("no such rows");
  size_t n = size_t(s) * size_t(rows);
  // The bytes R, G, B, A of every pixel, in a word each.
  scratch_.resize(n);
  // For example 0xFF102030 becomes 0xFF302010, which lies in little-endian memory as 10 20 30 FF:
  // red, green, blue, alpha.
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = pixels[i];
    if constexpr (std::endian::native == std::endian::little) {
      // The word 0xAABBGGRR: red and blue trade places, which the compiler does several pixels
      // at a time.
      scratch_[i] = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    } else {
      scratch_[i] = (p << 8) | (p >> 24);  // 0xRRGGBBAA
    }
  }
  const void* out = scratch_.data();
  // The bind below lands on whichever unit is active, which is not recorded, so the record of all
  // units is forgotten and the next draw binds its textures again.
  applied_.texture.fill(UINT32_MAX);
  glBindTexture(GL_TEXTURE_2D, o->gl);
  // Set on each upload because pixel-store state belongs to the shared context and may hold
  // another value.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexSubImage2D(GL_TEXTURE_2D, level, 0, firstRow, s, rows, GL_RGBA, GL_UNSIGNED_BYTE, out);
  o->levelsUploaded |= 1u << level;
  // Sampling may only reach levels that hold pixels, or the texture would be incomplete.
  int complete = 0;
  while (o->levelsUploaded & (1u << (complete + 1))) ++complete;
  // Levels count only as an unbroken run from 0. With 0, 1 and 3 uploaded the bits are 1011, so
  // complete is 1 and level 3 stays out of reach until level 2 arrives.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, complete);
}

GpuId GlesGpuContext::createVertexBuffer(int vertexCount, int valuesPerVertex, GpuBufferUse use) {
  if (lost_) return 0;
  if (vertexCount <= 0 || valuesPerVertex <= 0 || valuesPerVertex > 64)
    throw std::invalid_argument("vertex buffer needs vertices and values");
  Object o{Kind::VertexBuffer};
  o.count = vertexCount;
  o.valuesPerVertex = valuesPerVertex;
  o.use = use;
  glGenBuffers(1, &o.gl);
  glBindBuffer(GL_ARRAY_BUFFER, o.gl);
  // Each value is a 4-byte float: 1000 vertices of 8 values take 32000 bytes. The cast comes first
  // so the product is computed in the wider type. Contents are undefined until uploadVertices
  // fills them.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertexCount) * valuesPerVertex * 4, nullptr,
               UsageGl(use));
  return add(o);
}

void GlesGpuContext::uploadVertices(GpuId buffer, const uint8_t* data, int firstVertex,
                                    int vertexCount) {
  if (lost_) return;
  Object* o = find(buffer, Kind::VertexBuffer);
  if (!o) throw std::logic_error("not a vertex buffer");
  if (firstVertex < 0 || vertexCount < 0 || firstVertex + vertexCount > o->count)
    throw std::out_of_range("vertex upload outside the buffer");
  // Positions count in vertices and GL wants bytes: with 8 values per vertex the stride is 32, so
  // vertex 10 starts at byte 320. data must hold vertexCount * stride bytes.
  GLsizeiptr stride = GLsizeiptr(o->valuesPerVertex) * 4;
  glBindBuffer(GL_ARRAY_BUFFER, o->gl);
  // A dynamic buffer rewritten whole gets fresh storage first: the frames still drawing from
  // the old contents keep theirs, and this write does not wait for them.
  if (o->use == GpuBufferUse::Dynamic && firstVertex == 0 && vertexCount == o->count)
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(o->count) * stride, nullptr, GL_DYNAMIC_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, firstVertex * stride, vertexCount * stride, data);
}

GpuId GlesGpuContext::createIndexBuffer(int indexCount) {
  if (lost_) return 0;
  if (indexCount <= 0) throw std::invalid_argument("index buffer needs indices");
  Object o{Kind::IndexBuffer};
  o.count = indexCount;
  glGenBuffers(1, &o.gl);
  // The element array binding is stored in the bound vertex array, so ours is bound first;
  // otherwise the buffer would be attached to someone else's.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.gl);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexCount) * 2, nullptr, GL_STATIC_DRAW);
  return add(o);
}

void GlesGpuContext::uploadIndices(GpuId buffer, const uint8_t* data, int firstIndex,
                                   int indexCount) {
  if (lost_) return;
  Object* o = find(buffer, Kind::IndexBuffer);
  if (!o) throw std::logic_error("not an index buffer");
  if (firstIndex < 0 || indexCount < 0 || firstIndex + indexCount > o->count)
    throw std::out_of_range("index upload outside the buffer");
  // The index buffer stays bound afterwards, which does not disturb drawing, since drawTriangles
  // binds its own before each draw.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o->gl);
  glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(firstIndex) * 2, GLsizeiptr(indexCount) * 2,
                  data);
}

// Returns 0 when the text does not compile. Messages are appended to programLog_ even on success,
// so warnings are reported too.
uint32_t GlesGpuContext::compile(uint32_t type, const std::string& text) {
  GLuint shader = glCreateShader(type);
  const char* src = text.c_str();
  glShaderSource(shader, 1, &src, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  GLint len = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
  // The length includes the closing NUL, so 1 means an empty log.
  if (len > 1) {
    std::string log(size_t(len), '\0');
    glGetShaderInfoLog(shader, len, nullptr, log.data());
    log.resize(std::strlen(log.c_str()));
    programLog_ += (type == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log;
  }
  if (!ok) {
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// A program that fails to compile or link still gets an id; it is kept with linked false, the
// reason is logged, and drawTriangles skips it.
GpuId GlesGpuContext::createProgram(std::string_view vertexText, std::string_view fragmentText) {
  if (lost_) return 0;
  programLog_.clear();
  Object o{Kind::Program};
  o.gl = glCreateProgram();
  GLuint vs = compile(GL_VERTEX_SHADER, WrapVertexText(vertexText));
  GLuint fs = compile(GL_FRAGMENT_SHADER, std::string(fragmentText));
  if (vs && fs) {
    glAttachShader(o.gl, vs);
    glAttachShader(o.gl, fs);
    glLinkProgram(o.gl);
    GLint ok = 0;
    glGetProgramiv(o.gl, GL_LINK_STATUS, &ok);
    o.linked = ok != 0;
    if (!ok) {
      GLint len = 0;
      glGetProgramiv(o.gl, GL_INFO_LOG_LENGTH, &len);
      std::string log(size_t(std::max(len, 1)), '\0');
      glGetProgramInfoLog(o.gl, len, nullptr, log.data());
      programLog_ += "link: " + std::string(log.c_str());
    }
  }
  // GL keeps an attached shader alive until its program is deleted, so our names can go as soon as
  // linking is done.
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  if (o.linked) {
    // glUniform1i below writes to the program in use, so this one is made current, and applied_ is
    // told so that the next draw sees the change.
    glUseProgram(o.gl);
    applied_.program = o.gl;
    o.vcLocation = glGetUniformLocation(o.gl, "vc");
    o.fcLocation = glGetUniformLocation(o.gl, "fc");
    GLint count = 0;
    glGetProgramiv(o.gl, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
      char name[64];
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(o.gl, GLuint(i), sizeof name, nullptr, &size, &type, name);
      // Arrays are listed as "vc[0]", so the third character must end the name or open a bracket;
      // a uniform called "vcount" does not match. size may be smaller than the declared array when
      // the program uses only its lower registers.
      if (std::strncmp(name, "vc", 2) == 0 && (name[2] == 0 || name[2] == '['))
        o.vcSize = std::min(size, GLint(kVertexRegisters));
      if (std::strncmp(name, "fc", 2) == 0 && (name[2] == 0 || name[2] == '['))
        o.fcSize = std::min(size, GLint(kFragmentRegisters));
    }
    // Ties fs0 to texture unit 0, fs1 to unit 1 and so on. Uniform values stay with the program,
    // so once is enough.
    for (int s = 0; s < kSamplers; ++s) {
      std::string n = "fs" + std::to_string(s);
      GLint loc = glGetUniformLocation(o.gl, n.c_str());
      if (loc >= 0) glUniform1i(loc, s);
    }
  }
  if (!programLog_.empty()) LogWarning("gpu", "program messages: " + programLog_);
  return add(o);
}

// Unknown ids are ignored. Setters may still hold the released id; find no longer resolves it, so
// a draw with a released program does nothing.
void GlesGpuContext::release(GpuId object) {
  if (lost_) return;
  auto it = objects_.find(object);
  if (it == objects_.end()) return;
  deleteGl(it->second);
  objects_.erase(it);
}

void GlesGpuContext::setProgram(GpuId program) {
  // The id is not checked until drawTriangles looks it up.
  if (!lost_) program_ = program;
}

void GlesGpuContext::setConstants(GpuStage stage, int firstRegister, const float* values,
                                  int registerCount) {
  if (lost_) return;
  int limit = stage == GpuStage::Vertex ? kVertexRegisters : kFragmentRegisters;
  if (firstRegister < 0 || registerCount < 0 || firstRegister + registerCount > limit)
    throw std::out_of_range("constant registers outside the register file");
  float* file = stage == GpuStage::Vertex ? vc_.data() : fc_.data();
  // A register is four floats, 16 bytes: firstRegister 2 starts at float 8. The values are copied,
  // so the caller's array may go; they reach GL at the next draw.
  std::memcpy(file + firstRegister * 4, values, size_t(registerCount) * 16);
}

void GlesGpuContext::setTexture(int sampler, GpuId texture, GpuSampler mode) {
  if (lost_) return;
  if (sampler < 0 || sampler >= kSamplers) throw std::out_of_range("no such sampler");
  samplers_[sampler] = Sampler{texture, mode};
}

// offsetValues counts floats from the start of a vertex, not bytes. The buffer id is looked up at
// draw time.
void GlesGpuContext::setVertexAttribute(int index, GpuId buffer, int offsetValues,
                                        int components) {
  if (lost_) return;
  if (index < 0 || index >= kAttributes || components < 0 || components > 4)
    throw std::out_of_range("no such attribute");
  attributes_[index] = Attribute{buffer, offsetValues, components};
}

void GlesGpuContext::setDepthTest(bool depthWrite, GpuCompare compare) {
  depthWrite_ = depthWrite;
  compare_ = compare;
}

void GlesGpuContext::setBlend(GpuBlend source, GpuBlend destination) {
  source_ = source;
  destination_ = destination;
}

uint32_t GlesGpuContext::samplerObject(const GpuSampler& m) {
  // Each mode has its own slot: linear adds 1, mipLinear 2 and repeat 4, so linear with repeat is
  // slot 5.
  size_t key = size_t(m.linear) | size_t(m.mipLinear) << 1 | size_t(m.repeat) << 2;
  uint32_t& so = samplerObjects_[key];
  if (so) return so;
  glGenSamplers(1, &so);
  // The filter always names mipmaps, which also works for a texture with only level 0 because its
  // maximum level is limited to what was uploaded.
  GLint min = m.linear ? (m.mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                       : (m.mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
  glSamplerParameteri(so, GL_TEXTURE_MIN_FILTER, min);
  glSamplerParameteri(so, GL_TEXTURE_MAG_FILTER, m.linear ? GL_LINEAR : GL_NEAREST);
  GLint wrap = m.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glSamplerParameteri(so, GL_TEXTURE_WRAP_S, wrap);
  glSamplerParameteri(so, GL_TEXTURE_WRAP_T, wrap);
  return so;
}

// An id that no longer names a texture binds 0 and no sampler. A bound sampler object overrides
// the texture's own filter and wrap settings, so one texture can be used in different modes.
void GlesGpuContext::applyTexture(int unit, const Sampler& s) {
  Object* t = s.texture ? find(s.texture, Kind::Texture) : nullptr;
  uint32_t tex = t ? t->gl : 0;
  uint32_t so = t ? samplerObject(s.mode) : 0;
  if (applied_.texture[unit] != tex) {
    // glBindTexture acts on the active unit, so the unit is selected first; glBindSampler takes
    // the unit as an argument.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, tex);
    applied_.texture[unit] = tex;
  }
  if (applied_.sampler[unit] != so) {
    glBindSampler(GLuint(unit), so);
    applied_.sampler[unit] = so;
  }
}

// Sampler objects left bound would override the filtering of textures that other code puts on the
// same units, so they are unbound before the record is reset.
void GlesGpuContext::invalidateState() {
  if (lost_) return;
  for (int u = 0; u < kSamplers; ++u) {
    if (applied_.sampler[u]) glBindSampler(GLuint(u), 0);
  }
  applied_ = Applied{};
}

// The display tree is composited on the same GL context: after invalidateState() a draw sets all
// the state it relies on, and from then on only what changed.
void GlesGpuContext::applyState(const Object& program) {
  Applied& a = applied_;
  // These settings are not compared draw by draw: code that changes one of them must restore it or
  // call invalidateState.
  if (!a.valid) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Both stay enabled: GL writes depth only while the depth test is on, and source One with
    // destination Zero overwrites just as if blending were off.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    glFrontFace(GL_CW);
    glBindVertexArray(vao_);
    for (int u = 0; u < kSamplers; ++u) {
      glActiveTexture(GL_TEXTURE0 + u);
      glBindTexture(GL_TEXTURE_2D, 0);
    }
    a.valid = true;
  }
  if (a.program != program.gl) {
    glUseProgram(program.gl);
    a.program = program.gl;
  }
  // Constants go out on every draw without comparison, because vc_ and fc_ are shared by all
  // programs while GL stores uniforms per program. The clamped size keeps the read inside the
  // register file.
  if (program.vcLocation >= 0 && program.vcSize > 0)
    glUniform4fv(program.vcLocation, program.vcSize, vc_.data());
  if (program.fcLocation >= 0 && program.fcSize > 0)
    glUniform4fv(program.fcLocation, program.fcSize, fc_.data());
  for (int s = 0; s < kSamplers; ++s) {
    if (samplers_[s].texture) applyTexture(s, samplers_[s]);
  }
  int depthFunc = compare_ == GpuCompare::Less ? GL_LESS : GL_ALWAYS;
  if (a.depthFunc != depthFunc) glDepthFunc(GLenum(a.depthFunc = depthFunc));
  if (a.depthMask != int(depthWrite_)) glDepthMask((a.depthMask = depthWrite_) ? GL_TRUE : GL_FALSE);
  int src = int(BlendFactorGl(source_)), dst = int(BlendFactorGl(destination_));
  if (a.blendSrc != src || a.blendDst != dst) {
    glBlendFunc(GLenum(src), GLenum(dst));
    a.blendSrc = src;
    a.blendDst = dst;
  }
  int cull = cull_ == GpuCull::Back ? 1 : 0;
  if (a.cull != cull) {
    if (cull) {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
    } else {
      glDisable(GL_CULL_FACE);
    }
    a.cull = cull;
  }
  for (int i = 0; i < kAttributes; ++i) {
    const Attribute& at = attributes_[i];
    Object* b = at.buffer ? find(at.buffer, Kind::VertexBuffer) : nullptr;
    Applied::Attr want;
    // Offsets stay in floats while the stride is in bytes: 8 values per vertex give 32.
    if (b && at.components > 0) want = {b->gl, at.offsetValues, at.components, b->valuesPerVertex * 4};
    Applied::Attr& have = a.attributes[i];
    if (have.buffer == want.buffer && have.offset == want.offset &&
        have.components == want.components && have.stride == want.stride)
      continue;
    if (want.buffer == 0) {
      glDisableVertexAttribArray(GLuint(i));
    } else {
      // glVertexAttribPointer captures the buffer bound at that moment, so the bind must precede
      // it. An offset of 3 floats becomes byte 12.
      glBindBuffer(GL_ARRAY_BUFFER, want.buffer);
      glEnableVertexAttribArray(GLuint(i));
      glVertexAttribPointer(GLuint(i), want.components, GL_FLOAT, GL_FALSE, want.stride,
                            reinterpret_cast<const void*>(uintptr_t(want.offset) * 4));
    }
    have = want;
  }
}

void GlesGpuContext::drawTriangles(GpuId indexBuffer, int firstIndex, int triangleCount) {
  // Missing or unlinked pieces skip the draw quietly; only an index range outside the buffer
  // throws. firstIndex counts indices, so starting at 6 with two triangles needs 12 of them.
  if (lost_ || fbo_ == 0 || triangleCount <= 0) return;
  Object* program = find(program_, Kind::Program);
  Object* ib = find(indexBuffer, Kind::IndexBuffer);
  if (!program || !program->linked || !ib) return;
  if (firstIndex < 0 || firstIndex + triangleCount * 3 > ib->count)
    throw std::out_of_range("draw reaches past the index buffer");
  applyState(*program);
  // Must follow applyState, which may bind vao_, the vertex array that stores this binding.
  // Indices are 2 bytes, so firstIndex 6 starts at byte 12.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->gl);
  glDrawElements(GL_TRIANGLES, triangleCount * 3, GL_UNSIGNED_SHORT,
                 reinterpret_cast<const void*>(uintptr_t(firstIndex) * 2));
}

void GlesGpuContext::clear(float red, float green, float blue, float alpha, float depth,
                           uint32_t stencil) {
  if (lost_ || fbo_ == 0) return;
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
  // glClear obeys the scissor and the write masks, so they are opened to reach the whole buffer.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  // The depth mask is the one setting changed here that applyState tracks, so it is recorded; a
  // later draw without depth writes then turns it off again.
  applied_.depthMask = 1;
  glStencilMask(0xFF);
  glClearColor(red, green, blue, alpha);
  glClearDepthf(depth);
  glClearStencil(GLint(stencil));
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GlesGpuContext::present() {
  if (lost_) return;
  // Other code may use the context from here on, so the next draw sets its state in full. The
  // image stays in fbo_; nothing is swapped.
  invalidateState();
  glFlush();
}

// Returns rows from the top as 0xAARRGGBB with straight alpha, or an empty vector without a back
// buffer. glReadPixels waits for pending drawing to finish.
std::vector<uint32_t> GlesGpuContext::readBackBuffer() {
  std::vector<uint32_t> out;
  if (lost_ || fbo_ == 0) return out;
  size_t n = size_t(width_) * size_t(height_);
  std::vector<uint8_t> raw(n * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  out.resize(n);
  for (int y = 0; y < height_; ++y) {
    // GL delivers the bottom row first: with height 4, output row 0 is taken from raw row 3.
    const uint8_t* row = raw.data() + size_t(height_ - 1 - y) * size_t(width_) * 4;
    for (int x = 0; x < width_; ++x) {
      const uint8_t* p = row + size_t(x) * 4;
      uint32_t a = p[3], r = p[0], g = p[1], b = p[2];
      // Divides by alpha with rounding: red 64 at alpha 128 gives (16320 + 64) / 128 = 128. Alpha
      // 0 would divide by zero and 255 changes nothing; min caps colours that exceed their alpha.
      if (a != 0 && a != 255) {  // the buffer holds premultiplied colour
        r = std::min(255u, (r * 255 + a / 2) / a);
        g = std::min(255u, (g * 255 + a / 2) / a);
        b = std::min(255u, (b * 255 + a / 2) / a);
      }
      out[size_t(y) * size_t(width_) + size_t(x)] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  return out;
}

}  // namespace plat
