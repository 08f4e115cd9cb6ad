#pragma once
// The game's embedded pictures and sounds, by the names the game shell asks for: each is an
// embedded file (plat::EmbeddedFile::Find) of the same name, made at build time by the
// generators under assets/pictures and assets/sounds.

#include <string>
#include <vector>

namespace GameAssets {

// "Background", "Frame" and "Logo".
const std::vector<std::string>& InterfacePictures();
// The 30 texture pictures, by their texture keys ("Wall1" ... "BusSide3").
const std::vector<std::string>& TexturePictures();
// The nine sounds ("Accel" ... "CountDown2").
const std::vector<std::string>& Sounds();

}  // namespace GameAssets
