/*
 * Keeps three fixed lists of asset names, each built on the first call to its function and then
 * returned by reference to the same vector.
 */
#include "GameAssets.h"

namespace GameAssets {

const std::vector<std::string>& InterfacePictures() {
  // Static because a reference is returned: a plain local would be gone on return.
  static const std::vector<std::string> names = {"Background", "Frame", "Logo"};
  return names;
}

const std::vector<std::string>& TexturePictures() {
  // These strings double as embedded file names, so a respelling here, even of "Piller1", must be
  // matched there.
  static const std::vector<std::string> names = {
      "Wall1",       "Window1",     "Window2",     "Window3",    "Window4",
      "SolarPanels", "VegetationWall", "Elevator", "Track1",     "Side1",
      "Side2",       "Piller1",     "Piller2",     "Concrete",   "Sky",
      "Grass",       "Tree1",       "Tree2",       "Tree3",      "Trunk1",
      "Trunk2",      "ShipBack",    "ShipHull",    "ShipHull2",  "WindShield",
      "ShipBottom1", "ShipBottom2", "BusSide1",    "BusSide2",   "BusSide3"};
  return names;
}

const std::vector<std::string>& Sounds() {
  static const std::vector<std::string> names = {"Accel",    "Stabi",     "Crash",
                                                 "MusicLoop", "Intro",    "OpenMenu",
                                                 "CloseMenu", "CountDown1", "CountDown2"};
  return names;
}

}  // namespace GameAssets
