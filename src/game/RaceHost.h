#pragma once
// What a race needs of the game handler that hosts it: the one render manager, the atlases the
// track world is built from, the frame picture of the race's screen host, and the 2D background
// picture that the race hides while its 3D view shows. The game shell implements it; the race
// finds it through the program's game handler. Main thread only.

#include <map>
#include <memory>
#include <string>

class Gfx3DManager;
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
};
