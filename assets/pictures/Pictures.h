#pragma once
// Every picture maker of the game, by family. Each returns its picture at the size the catalog
// gives (PictureCatalog.h) times the recipe's drawnAt, drawn deterministically: no clock, no
// shared random state.

#include "plat/Pixels.h"

namespace pictures {

// The menus' background, the panel texture of the top strip and menu frames (MenuPictures.cpp),
// and the game's wordmark (LogoPicture.cpp).
plat::Pixels MakeBackground();
plat::Pixels MakeFrame();
plat::Pixels MakeLogo();

// Building fronts and side walls (BuildingPictures.cpp, WallOverlays.cpp).
plat::Pixels MakeWall();
plat::Pixels MakeWindowBand(int style);  // 1 to 4
plat::Pixels MakeSolarPanels();
plat::Pixels MakeVegetationWall();
plat::Pixels MakeElevator();

// The road, its barriers, gates, supports and base (RoadPictures.cpp).
plat::Pixels MakeTrack();
plat::Pixels MakeBarrierSlope();
plat::Pixels MakeBarrierTop();
plat::Pixels MakeSupport();
plat::Pixels MakeGate();
plat::Pixels MakeConcrete();

// Sky and ground (LandscapePictures.cpp), tree crowns and trunks (TreePictures.cpp).
plat::Pixels MakeSky();
plat::Pixels MakeGrass();
plat::Pixels MakeTreeCrown(int kind);  // 1 to 3
plat::Pixels MakeTrunk(int kind);      // 1 to 2

// The ship (ShipPictures.cpp) and the buses (BusPictures.cpp).
plat::Pixels MakeShipBack();
plat::Pixels MakeShipHull();
plat::Pixels MakeShipNose();
plat::Pixels MakeWindshield();
plat::Pixels MakeShipBottom(int kind);  // 1 to 2
plat::Pixels MakeBusSide(int kind);     // 1 to 3

}  // namespace pictures
