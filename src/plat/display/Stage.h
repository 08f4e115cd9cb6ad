#pragma once
// The stage: the window (SDL2) or its headless stand-in (SDL's offscreen video driver, no
// display needed), its GL context, the root of the display tree and the input events.
//
// Each frame: the root receives Event::Frame (Update phase of the loop), then (Render phase) the
// GL back buffer is cleared to the background colour, the scene renderer (the 3D layer) draws,
// and the display tree, rasterised by Cairo into a premultiplied surface only when something in
// it changed, is drawn over it as one textured quad; then the frame is presented. Only the parts
// of the surface that changed are rasterised and uploaded again (many small changes are merged
// into a few parts), and only the part the tree covers is blended. Kept pictures at whole pixels
// (pens, text, bitmaps) are blended into the surface without Cairo, and a large redrawn area
// made of nothing else in bands of rows on a few threads. Headless without a 3D layer showing,
// only the redrawn parts of the frame are composed again; over a black background they are
// written into the framebuffer as they are (premultiplied colour over black is the colour),
// without drawing, and the quad's picture catches up when a 3D layer shows again. With no 3D
// layer showing and no change, a frame does no work at all. The overlay leaves GL state of its
// own (program, blending, scissor off, a texture bound): the scene renderer sets what it needs
// every frame.
//
// Input: SDL events are translated into the game's key codes and pointer points and dispatched
// into the tree (see Event.h). The mouse is pointer 0; each finger gets the smallest free id from
// 1. Losing the focus releases every held key and point (key up / pointer up events are sent)
// and then dispatches Event::FocusLoss at the root. Tests inject the same events with inject*.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "plat/display/DamageArea.h"
#include "plat/display/Event.h"
#include "plat/Geometry2D.h"
#include "plat/display/GlContext.h"
#include "plat/display/Node.h"

namespace plat {

class Loop;

struct StageOptions {
  bool headless = false;  // SDL offscreen driver + EGL surfaceless context
  int width = 1024;
  int height = 768;
  std::string title = "Hover";
  bool resizable = true;
  // Headless only: the screen resolution the stage reports (a window asks the display).
  int screenWidth = 1920;
  int screenHeight = 1080;
};

class Stage {
 public:
  // Throws std::runtime_error when SDL or GL cannot start.
  static std::unique_ptr<Stage> Create(const StageOptions& options);
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  const NodeRef& root() const { return root_; }
  int width() const { return width_; }
  int height() const { return height_; }
  bool headless() const { return options_.headless; }
  // Name of the SDL video driver in use ("offscreen" headless), also written to the log.
  const std::string& videoDriver() const { return driver_; }
  GlContext& gl() { return *gl_; }

  void setBackground(uint32_t rgb);
  uint32_t background() const { return background_; }

  // Plugs the stage into the loop: SDL events are pumped by the loop, frames are drawn on its
  // frame tick. Detaches in the destructor (the loop must outlive the stage, or call detach()).
  void attach(Loop& loop);
  void detach();

  // The 3D layer's drawing; runs every frame with the context current and framebuffer() bound,
  // before the display tree is drawn over it. `shown` (null: always) answers whether the layer
  // shows anything: while it does not, frames are drawn as without a 3D layer (only what changed
  // in the tree is drawn again), and the renderer still runs before the tree is drawn, to learn
  // that the GL state changed, but must draw nothing.
  using SceneRenderer = std::function<void(GlContext&)>;
  using SceneShown = std::function<bool()>;
  void setSceneRenderer(SceneRenderer r, SceneShown shown = nullptr) {
    scene_ = std::move(r);
    sceneShown_ = std::move(shown);
  }

  // One frame without a loop: Event::Frame at the root, then draw() (attach() does the same).
  void frame();
  // Draws and presents; answers whether the display tree had to be rasterised again.
  bool draw();
  uint64_t rasterCount() const { return rasterCount_; }  // times the tree was rasterised

  // What a player sees now (3D layer and display tree), straight-alpha 0xAARRGGBB, top row first.
  std::vector<uint32_t> readFrame();
  // Draws the current frame (without Event::Frame) and writes it as a PNG. Throws on failure.
  void saveScreenshot(const std::string& path);

  // Window.
  Point screenResolution() const;  // pixels of the display the window is on
  bool fullScreen() const { return fullScreen_; }
  void setFullScreen(bool on);  // desktop-sized borderless full screen; keys stay available
  void setKeepAwake(bool on);   // no screen saver or dimming while on
  void setTitle(const std::string& title);
  // Asks the application to end: the loop quits (when attached) and exitRequested() is true.
  void exit();
  bool exitRequested() const { return exitRequested_; }

  // Keyboard focus: key and text events go to this node (bubbling up to the root) while it is on
  // the stage; otherwise to the root.
  void setFocus(const NodeRef& n) { focus_ = n; }
  NodeRef focus() const { return focus_.lock(); }
  bool keyHeld(int keyCode) const { return heldKeys_.count(keyCode) != 0; }
  size_t pointsHeld() const { return heldPoints_.size(); }

  // Event injection (tests) - the same paths that SDL events take.
  void injectKeyDown(int keyCode, bool shift = false, bool control = false, bool alt = false);
  void injectKeyUp(int keyCode);
  void injectText(const std::string& utf8);
  void injectPointerDown(int pointId, double x, double y, bool touch = false);
  void injectPointerMove(int pointId, double x, double y, bool touch = false);
  void injectPointerUp(int pointId, double x, double y, bool touch = false);
  void injectWheel(double x, double y, double delta);
  void injectResize(int width, int height);
  void injectFocusLoss();

  // Handles SDL events waiting in the queue (the loop does this through attach()).
  void pumpEvents(double maxWaitMs);
  // The game's key code for an SDL keycode (SDL_Keycode), 0 for keys without one.
  static int KeyCodeFromSdl(int sdlKey);

 private:
  explicit Stage(const StageOptions& options);
  struct Held {
    double x = 0, y = 0;
    bool touch = false;
    std::weak_ptr<Node> downTarget;
  };
  struct Overlay;
  class Pump;
  void handleSdlEvent(const void* sdlEvent);
  void pointer(PointerEvent& e, int id, double x, double y, bool touch);
  void dispatchKey(KeyEvent& e, int keyCode, bool shift, bool control, bool alt,
                   const std::string& text);
  void dispatchAtRoot(Event& e);
  int fingerId(int64_t sdlFinger, bool create);
  // `rowsWanted`: the damaged parts will be written into the framebuffer (writeDamage).
  void rasterise(bool rowsWanted);
  void findDamage(const Matrix2D& m);     // into damage_, from the tree's changes
  void blendPictures(bool rowsWanted);    // the damage redrawn from the pictures collected
  void drawWithCairo(const Matrix2D& m);
  bool sceneShows() const { return scene_ && (!sceneShown_ || sceneShown_()); }
  void compose();  // the frame into the back buffer, not shown
  void composeDamage();  // only the damaged parts, over the last frame (no 3D layer shows)
  bool writeDamage();    // the damaged parts written into the framebuffer (over black)
  void onResize(int w, int h);

  StageOptions options_;
  DamageArea damage_;  // what the last raster changed
  std::string driver_;
  void* window_ = nullptr;  // SDL_Window
  std::unique_ptr<GlContext> gl_;
  std::unique_ptr<Overlay> overlay_;
  NodeRef root_;
  int width_ = 0, height_ = 0;
  uint32_t background_ = 0x000000;
  bool fullScreen_ = false;
  bool exitRequested_ = false;
  SceneRenderer scene_;
  SceneShown sceneShown_;
  uint64_t rasterCount_ = 0;
  // The last frame was composed without a 3D layer showing: headless, its framebuffer only
  // needs the damaged parts drawn again.
  bool frameKept_ = false;
  bool sizeChanged_ = true;  // the whole frame must be composed and shown again
  bool fullRaster_ = true;   // the whole overlay must be rasterised again

  Loop* loop_ = nullptr;
  std::unique_ptr<Pump> pump_;
  uint64_t updateListener_ = 0;
  uint64_t renderListener_ = 0;

  std::weak_ptr<Node> focus_;
  std::set<int> heldKeys_;
  std::map<int, Held> heldPoints_;
  std::map<int64_t, int> fingers_;  // SDL finger id -> point id
  int primaryId_ = -1;              // the point pressed while none was held
  double mouseX_ = 0, mouseY_ = 0;
  int windowedW_ = 0, windowedH_ = 0;  // size to go back to after full screen (headless)
  uint32_t wakeEvent_ = 0;

  // Event objects, made once and dispatched again.
  PointerEvent pointerDown_{Event::PointerDown, true};
  PointerEvent pointerMove_{Event::PointerMove, true};
  PointerEvent pointerUp_{Event::PointerUp, true};
  PointerEvent pointerTap_{Event::PointerTap, true};
  PointerEvent wheel_{Event::Wheel, true};
  KeyEvent keyDown_{Event::KeyDown, true};
  KeyEvent keyUp_{Event::KeyUp, true};
  KeyEvent textInput_{Event::TextInput, true};
  Event frameEvent_{Event::Frame, false};
  Event resizeEvent_{Event::Resize, false};
  Event focusLossEvent_{Event::FocusLoss, false};
};

}  // namespace plat
