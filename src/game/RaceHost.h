#pragma once
// What a race needs of the game handler that hosts it: the one render manager, the atlases the
// track world is built from, the frame picture of the race's screen host, the 2D background
// picture that the race hides while its 3D view shows, and the sounds and the menu music. The
// game shell implements it; the race finds it through the program's game handler. Main thread
// only.

#include <map>
#include <memory>
#include <string>

class Gfx3DManager;
class SoundStream;
class Texture3D;
namespace plat {
class Pixels;
}

class RaceHost {
 public:
  using Atlases = std::map<std::string, std::shared_ptr<Texture3D>>;

  virtual ~RaceHost() = default;

  // Null until the render manager exists.
  virtual Gfx3DManager* GetGfx3D() const = 0;
  virtual void DisplayBackGround(bool shown) = 0;
  // The atlases by their keys ("Building", "RoadTex", ...).
  virtual const Atlases& GetTexture3ds() const = 0;
  // Null: the host draws no frame ring.
  virtual const std::shared_ptr<const plat::Pixels>& GetFrameBmd() const = 0;
  // The sound of that id ("Accel", "CountDown1", "MusicLoop", ...); null when there is none.
  virtual std::shared_ptr<SoundStream> GetSound(const std::string& id) const = 0;
  // The menu music ("Intro") fading in or out against the race music.
  virtual void FadeInIntroMusic() = 0;
  virtual void FadeOutIntroMusic() = 0;
};
