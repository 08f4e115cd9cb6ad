#include "plat/display/Stage.h"

#include <SDL.h>
#include <cairo.h>
#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "plat/Log.h"
#include "plat/loop/Loop.h"
#include "plat/display/BandWorkers.h"
#include "plat/display/DamageCompositor.h"
#include "plat/display/OpaqueRgba.h"
#include "plat/display/OverlayQuad.h"

namespace plat {

// The Cairo surface of the display tree and the quad that shows it.
// Only the part of the surface that the tree covers (`used`) is cleared, uploaded and blended:
// outside it the surface is always transparent. The quad's picture is brought up to date only
// when it is drawn: frames that write the surface's pixels straight into the framebuffer leave
// it behind (`stale`).
struct Stage::Overlay {
  cairo_surface_t* surface = nullptr;
  std::unique_ptr<OverlayQuad> quad;
  int usedX = 0, usedY = 0, usedW = 0, usedH = 0;
  std::vector<DamageRect> stale;  // parts of the picture that the quad does not have yet
  std::vector<PicturePlacement> pictures;  // what a raster blends, when it is only pictures
  std::unique_ptr<BandWorkers> workers;    // made for the first large raster
  // The damaged parts as GL rows for GlContext::writeRgba, one buffer a part; `rowsReady` when
  // they hold the last raster's.
  std::vector<std::vector<uint32_t>> rows;
  bool rowsReady = false;
  ~Overlay() {
    if (surface) cairo_surface_destroy(surface);
  }
  void resize(int w, int h) {
    if (surface) cairo_surface_destroy(surface);
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(1, w), std::max(1, h));
    usedX = usedY = usedW = usedH = 0;
    stale.clear();
  }
  const uint32_t* pixelsAt(int x, int y) const {
    return reinterpret_cast<const uint32_t*>(
        cairo_image_surface_get_data(surface) +
        static_cast<ptrdiff_t>(y) * cairo_image_surface_get_stride(surface)) + x;
  }
  int stridePixels() const { return cairo_image_surface_get_stride(surface) / 4; }
  void sizeRows(const std::vector<DamageRect>& parts) {
    rows.resize(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) rows[i].resize(static_cast<size_t>(parts[i].area()));
  }
  void markStale(const std::vector<DamageRect>& parts) {
    stale.insert(stale.end(), parts.begin(), parts.end());
    // Frames that leave the picture behind add parts every time: past a few, one box holds them.
    constexpr size_t kMostStaleParts = 64;
    if (stale.size() > kMostStaleParts) {
      DamageRect box;
      for (const DamageRect& d : stale) box = box.united(d);
      stale.assign(1, box);
    }
  }
  void uploadStale() {
    const uint8_t* data = cairo_image_surface_get_data(surface);
    int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (const DamageRect& d : stale) {
      quad->upload(data, sw, sh, stride, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
    }
    stale.clear();
  }
};

namespace {
// Antialiasing and glyph overhang reach a little past the measured bounds.
constexpr double kPaintMargin = 4;
}  // namespace

class Stage::Pump : public EventSource {
 public:
  explicit Pump(Stage* s) : stage_(s) {}
  void pump(double maxWaitMs) override { stage_->pumpEvents(maxWaitMs); }
  void wake() override {
    SDL_Event ev{};
    ev.type = stage_->wakeEvent_;
    SDL_PushEvent(&ev);
  }

 private:
  Stage* stage_;
};

std::unique_ptr<Stage> Stage::Create(const StageOptions& options) {
  return std::unique_ptr<Stage>(new Stage(options));
}

Stage::Stage(const StageOptions& options) : options_(options) {
  if (options.headless) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  } else {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // a headless stage before this one set it
  }
  // Mouse and fingers stay apart: the mouse is point 0, fingers are their own points.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw std::runtime_error(std::string("stage: SDL video: ") + SDL_GetError());
  }
  const char* drv = SDL_GetCurrentVideoDriver();
  driver_ = drv ? drv : "?";
  width_ = std::max(1, options.width);
  height_ = std::max(1, options.height);
  windowedW_ = width_;
  windowedH_ = height_;
  Uint32 flags = options.resizable ? SDL_WINDOW_RESIZABLE : 0;
  if (!options.headless) {
    flags |= SDL_WINDOW_OPENGL;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  }
  SDL_Window* win = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, width_, height_, flags);
  if (!win) {
    std::string err = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error("stage: window: " + err);
  }
  window_ = win;
  try {
    gl_ = options.headless ? GlContext::CreateHeadless(width_, height_)
                           : GlContext::CreateForWindow(win);
    if (!options.headless) {
      width_ = gl_->width();
      height_ = gl_->height();
    }
    overlay_ = std::make_unique<Overlay>();
    overlay_->resize(width_, height_);
    overlay_->quad = std::make_unique<OverlayQuad>();
  } catch (...) {
    overlay_.reset();
    gl_.reset();
    SDL_DestroyWindow(win);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw;
  }
  plat::LogInfo("display", "video driver " + driver_ + ", " + std::to_string(width_) + "x" +
                              std::to_string(height_) + ", GL " + gl_->describe());
  wakeEvent_ = SDL_RegisterEvents(1);
  if (!options.headless) SDL_StartTextInput();
  root_ = Node::Create();
  root_->name = "root";
  root_->attachStage(this);
  pump_ = std::make_unique<Pump>(this);
}

Stage::~Stage() {
  detach();
  root_->attachStage(nullptr);
  setKeepAwake(false);
  if (gl_) gl_->makeCurrent();
  overlay_.reset();
  gl_.reset();
  SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Stage::setBackground(uint32_t rgb) {
  background_ = rgb & 0xFFFFFF;
  sizeChanged_ = true;
}

void Stage::attach(Loop& loop) {
  detach();
  loop_ = &loop;
  loop.setEventSource(pump_.get());
  updateListener_ = loop.addFrameListener([this] { dispatchAtRoot(frameEvent_); },
                                          Loop::FramePhase::Update);
  renderListener_ = loop.addFrameListener([this] { draw(); }, Loop::FramePhase::Render);
}

void Stage::detach() {
  if (!loop_) return;
  loop_->setEventSource(nullptr);
  loop_->removeFrameListener(updateListener_);
  loop_->removeFrameListener(renderListener_);
  loop_ = nullptr;
}

void Stage::frame() {
  dispatchAtRoot(frameEvent_);
  draw();
}

namespace {

DamageRect RoundOut(const Rect& r, double margin, int w, int h) {
  Rect b = Rect{r.x - margin, r.y - margin, r.w + 2 * margin, r.h + 2 * margin}.intersected(
      {0, 0, double(w), double(h)});
  if (b.empty()) return {};
  return {static_cast<int>(std::floor(b.x)), static_cast<int>(std::floor(b.y)),
          static_cast<int>(std::ceil(b.right())), static_cast<int>(std::ceil(b.bottom()))};
}

}  // namespace

void Stage::rasterise(bool rowsWanted) {
  Overlay& o = *overlay_;
  cairo_surface_t* s = o.surface;
  Matrix2D m = root_->localMatrix();
  findDamage(m);
  o.rowsReady = false;
  if (damage_.empty()) return;  // changes that show nothing (under hidden nodes)
  cairo_surface_flush(s);
  o.pictures.clear();
  if (root_->collectPictures(m, damage_, o.pictures)) {
    blendPictures(rowsWanted);
  } else {
    drawWithCairo(m);
  }
  cairo_surface_flush(s);
  ++rasterCount_;
  o.markStale(damage_.parts());
}

void Stage::findDamage(const Matrix2D& m) {
  Overlay& o = *overlay_;
  int sw = cairo_image_surface_get_width(o.surface), sh = cairo_image_surface_get_height(o.surface);
  // What changed since the last raster, in device pixels; after a resize, everything.
  if (fullRaster_) {
    root_->refreshPaint(m);
    damage_.assignAll(sw, sh);
  } else {
    std::vector<Rect> areas;
    root_->collectDamage(m, areas);
    std::vector<DamageRect> pixels;
    pixels.reserve(areas.size());
    for (const Rect& a : areas) {
      DamageRect d = RoundOut(a, kPaintMargin, sw, sh);
      if (!d.empty()) pixels.push_back(d);
    }
    damage_.assign(std::move(pixels));
  }
  root_->clearDirty();
  fullRaster_ = false;
  DamageRect used = RoundOut(root_->painted_, kPaintMargin, sw, sh);
  o.usedX = used.x0;
  o.usedY = used.y0;
  o.usedW = used.x1 - used.x0;
  o.usedH = used.y1 - used.y0;
}

void Stage::blendPictures(bool rowsWanted) {
  Overlay& o = *overlay_;
  const DamageRect& box = damage_.box();
  int64_t pixels = 0;
  for (const DamageRect& d : damage_.parts()) pixels += d.area();
  // A large area is cut into bands of rows, blended at once on a few threads: each band clears
  // its part of the damage and blends every picture that reaches into it, in order.
  constexpr int64_t kBandedPixels = 128 * 1024;
  constexpr int kLeastBandRows = 16;
  int bands = 1;
  if (pixels >= kBandedPixels) {
    if (!o.workers) {
      int cores = static_cast<int>(std::thread::hardware_concurrency());
      o.workers = std::make_unique<BandWorkers>(std::clamp(cores - 1, 0, 3));
    }
    bands = std::clamp((box.y1 - box.y0) / kLeastBandRows, 1, 2 * o.workers->threads());
  }
  // A band that is done also turns its rows into GL's, while they are at hand.
  const std::vector<DamageRect>& parts = damage_.parts();
  if (rowsWanted) o.sizeRows(parts);
  const int rows = box.y1 - box.y0;
  auto band = [&o, &parts, &box, bands, rows, rowsWanted](int b) {
    int y0 = box.y0 + rows * b / bands, y1 = box.y0 + rows * (b + 1) / bands;
    DamageCompositor compositor(o.surface, parts, y0, y1);
    compositor.clear();
    for (const PicturePlacement& p : o.pictures) {
      if (p.y < y1 && p.y + p.h > y0) compositor.over(*p.picture, p.x, p.y);
    }
    if (!rowsWanted) return;
    for (size_t i = 0; i < parts.size(); ++i) {
      ToOpaqueRgbaRows(o.pixelsAt(0, 0), o.stridePixels(), parts[i], y0, y1, o.rows[i].data());
    }
  };
  if (bands == 1) {
    band(0);
  } else {
    o.workers->run(bands, band);
  }
  cairo_surface_mark_dirty(o.surface);  // written behind Cairo's back
  o.rowsReady = rowsWanted;
}

void Stage::drawWithCairo(const Matrix2D& m) {
  cairo_surface_t* s = overlay_->surface;
  cairo_t* cr = cairo_create(s);
  for (const DamageRect& d : damage_.parts()) {
    cairo_rectangle(cr, d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0);
  }
  cairo_clip(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // Pictures are blended into the surface behind Cairo's back from here on: it must neither
  // skip the next clear nor turn a blend into a copy, as it does on a surface it knows is clear.
  cairo_surface_flush(s);
  cairo_surface_mark_dirty(s);
  DamageCompositor direct(s, damage_.parts());
  // Nodes whose painted area (with its antialiased fringe) misses the damage are skipped.
  root_->renderSubtree(cr, m, false, &damage_, &direct);
  cairo_destroy(cr);
}

bool Stage::draw() {
  bool treeChanged = root_->dirty() || sizeChanged_;
  // Nothing moved and nothing 3D to draw: the last frame is still what the player sees (unless
  // it showed a 3D layer that is hidden now).
  if (!treeChanged && !sceneShows() && frameKept_) return false;
  compose();
  gl_->present();
  return treeChanged;
}

void Stage::compose() {
  bool treeChanged = root_->dirty() || sizeChanged_;
  bool shows = sceneShows();
  gl_->makeCurrent();
  // Headless, the framebuffer keeps what it held (a window's back buffer does not after a swap):
  // without a 3D layer under the tree, only what changed in the tree is drawn again.
  bool keep = frameKept_ && !shows && !sizeChanged_ && options_.headless;
  if (treeChanged) rasterise(keep && background_ == 0 && gl_->writable());
  sizeChanged_ = false;
  frameKept_ = !shows;
  if (keep) {
    if (scene_) {
      scene_(*gl_);  // hidden: it only learns that the GL state is no longer its own
      gl_->makeCurrent();
    }
    composeDamage();
    return;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer());
  glViewport(0, 0, gl_->width(), gl_->height());
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(((background_ >> 16) & 0xFF) / 255.0f, ((background_ >> 8) & 0xFF) / 255.0f,
               (background_ & 0xFF) / 255.0f, 1.0f);
  glClearDepthf(1.0f);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (scene_) {
    scene_(*gl_);
    gl_->makeCurrent();
  }
  Overlay& o = *overlay_;
  o.uploadStale();
  o.quad->draw(gl_->framebuffer(), gl_->width(), gl_->height(), o.usedX, o.usedY, o.usedW,
               o.usedH, !shows && background_ == 0);
}

void Stage::composeDamage() {
  Overlay& o = *overlay_;
  int w = gl_->width(), h = gl_->height();
  // Over black, the picture (transparent where the tree draws nothing) is copied over each part
  // whole, which is the same as clearing the part and blending the picture over it. Premultiplied
  // colour over opaque black is the colour itself: the surface's pixels are written into the
  // framebuffer as they are, opaque, without drawing.
  const bool overBlack = background_ == 0;
  if (overBlack && writeDamage()) {
    damage_.assign({});
    return;
  }
  o.uploadStale();
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->framebuffer());
  glViewport(0, 0, w, h);
  DamageRect used{o.usedX, o.usedY, o.usedX + o.usedW, o.usedY + o.usedH};
  for (const DamageRect& d : damage_.parts()) {
    DamageRect part = overBlack ? d
                                : DamageRect{std::max(d.x0, used.x0), std::max(d.y0, used.y0),
                                             std::min(d.x1, used.x1), std::min(d.y1, used.y1)};
    if (!overBlack) {
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glClearColor(((background_ >> 16) & 0xFF) / 255.0f, ((background_ >> 8) & 0xFF) / 255.0f,
                   (background_ & 0xFF) / 255.0f, 1.0f);
      glEnable(GL_SCISSOR_TEST);
      glScissor(d.x0, h - d.y1, d.x1 - d.x0, d.y1 - d.y0);  // GL counts rows from the bottom
      glClear(GL_COLOR_BUFFER_BIT);
    }
    if (!part.empty()) {
      o.quad->draw(gl_->framebuffer(), w, h, part.x0, part.y0, part.x1 - part.x0,
                   part.y1 - part.y0, overBlack);
    }
  }
  glDisable(GL_SCISSOR_TEST);
  damage_.assign({});  // drawn: the next frame without a new raster has nothing to add
}

bool Stage::writeDamage() {
  Overlay& o = *overlay_;
  if (!gl_->writable()) return false;
  const std::vector<DamageRect>& parts = damage_.parts();
  if (!o.rowsReady) {
    o.sizeRows(parts);
    for (size_t i = 0; i < parts.size(); ++i) {
      ToOpaqueRgbaRows(o.pixelsAt(0, 0), o.stridePixels(), parts[i], parts[i].y0, parts[i].y1,
                       o.rows[i].data());
    }
    o.rowsReady = true;
  }
  // A part that cannot be written leaves the rest to the quad, which copies the same pixels.
  for (size_t i = 0; i < parts.size(); ++i) {
    const DamageRect& d = parts[i];
    if (!gl_->writeRgba(o.rows[i].data(), d.x0, d.y0, d.x1 - d.x0, d.y1 - d.y0)) return false;
  }
  return true;
}

std::vector<uint32_t> Stage::readFrame() {
  // A window's back buffer is undefined after a swap, so its frame is composed again unshown.
  if (rasterCount_ == 0 || !options_.headless || root_->dirty() || sizeChanged_) compose();
  std::vector<uint32_t> px = gl_->readPixels();
  for (uint32_t& p : px) p |= 0xFF000000u;  // the window shows no transparency
  return px;
}

void Stage::saveScreenshot(const std::string& path) {
  std::vector<uint32_t> px = readFrame();
  int w = gl_->width(), h = gl_->height();
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < w; ++x) row[x] = px[static_cast<size_t>(y) * w + x];  // opaque
  }
  cairo_surface_mark_dirty(s);
  cairo_status_t st = cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
  if (st != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("screenshot: cannot write " + path + ": " +
                             cairo_status_to_string(st));
  }
}

// --- window ---

Point Stage::screenResolution() const {
  if (options_.headless) return {double(options_.screenWidth), double(options_.screenHeight)};
  SDL_DisplayMode mode;
  int index = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(window_));
  if (SDL_GetDesktopDisplayMode(index < 0 ? 0 : index, &mode) != 0) {
    return {double(width_), double(height_)};
  }
  return {double(mode.w), double(mode.h)};
}

void Stage::setFullScreen(bool on) {
  if (on == fullScreen_) return;
  fullScreen_ = on;
  if (options_.headless) {
    // No display to fill: take the reported screen's size, and give it back afterwards.
    if (on) {
      windowedW_ = width_;
      windowedH_ = height_;
      injectResize(options_.screenWidth, options_.screenHeight);
    } else {
      injectResize(windowedW_, windowedH_);
    }
    return;
  }
  SDL_SetWindowFullscreen(static_cast<SDL_Window*>(window_),
                          on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

void Stage::setKeepAwake(bool on) {
  if (on) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

void Stage::setTitle(const std::string& title) {
  SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str());
}

void Stage::exit() {
  exitRequested_ = true;
  if (loop_) loop_->quit();
}

void Stage::onResize(int w, int h) {
  w = std::max(1, w);
  h = std::max(1, h);
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  gl_->makeCurrent();
  gl_->resize(w, h);
  overlay_->resize(w, h);
  sizeChanged_ = true;
  fullRaster_ = true;
  root_->markDirty();
  dispatchAtRoot(resizeEvent_);
}

}  // namespace plat
