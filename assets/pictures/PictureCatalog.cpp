#include "PictureCatalog.h"

#include "Pictures.h"

namespace pictures {

const std::vector<PictureRecipe>& Catalog() {
  using F = PictureFormat;
  static const std::vector<PictureRecipe> all = {
      {"Background", F::Jpeg, 2048, 1536, MakeBackground},
      {"Frame", F::Jpeg, 1024, 1024, MakeFrame},
      {"Logo", F::Png, 1280, 128, MakeLogo},
      // The building composites are 1024 wide; each window band is scaled to 972 x 64 there.
      {"Wall1", F::Jpeg, 1024, 1024, MakeWall},
      {"Window1", F::Png, 972, 64, [] { return MakeWindowBand(1); }},
      {"Window2", F::Png, 972, 64, [] { return MakeWindowBand(2); }},
      {"Window3", F::Png, 972, 64, [] { return MakeWindowBand(3); }},
      {"Window4", F::Png, 972, 64, [] { return MakeWindowBand(4); }},
      {"SolarPanels", F::Png, 1024, 1024, MakeSolarPanels},
      {"VegetationWall", F::Png, 1024, 1024, MakeVegetationWall},
      {"Elevator", F::Png, 1024, 1024, MakeElevator},
      {"Track1", F::Jpeg, 1024, 1024, MakeTrack},
      {"Side1", F::Jpeg, 512, 256, MakeBarrierSlope},
      {"Side2", F::Jpeg, 512, 256, MakeBarrierTop},
      {"Piller1", F::Jpeg, 256, 128, MakeSupport},
      {"Piller2", F::Jpeg, 256, 128, MakeGate},
      {"Concrete", F::Jpeg, 256, 128, MakeConcrete},
      {"Sky", F::Jpeg, 1024, 1024, MakeSky},
      {"Grass", F::Jpeg, 1024, 1024, MakeGrass},
      {"Tree1", F::Png, 256, 256, [] { return MakeTreeCrown(1); }},
      {"Tree2", F::Png, 256, 256, [] { return MakeTreeCrown(2); }},
      {"Tree3", F::Png, 256, 256, [] { return MakeTreeCrown(3); }},
      {"Trunk1", F::Jpeg, 128, 256, [] { return MakeTrunk(1); }},
      {"Trunk2", F::Jpeg, 128, 256, [] { return MakeTrunk(2); }},
      {"ShipBack", F::Jpeg, 512, 512, MakeShipBack},
      {"ShipHull", F::Jpeg, 512, 512, MakeShipHull},
      {"ShipHull2", F::Jpeg, 512, 512, MakeShipNose},
      {"WindShield", F::Jpeg, 256, 512, MakeWindshield},
      {"ShipBottom1", F::Jpeg, 256, 256, [] { return MakeShipBottom(1); }},
      {"ShipBottom2", F::Jpeg, 256, 256, [] { return MakeShipBottom(2); }},
      {"BusSide1", F::Jpeg, 512, 512, [] { return MakeBusSide(1); }},
      {"BusSide2", F::Jpeg, 512, 512, [] { return MakeBusSide(2); }},
      {"BusSide3", F::Jpeg, 256, 512, [] { return MakeBusSide(3); }},
  };
  return all;
}

}  // namespace pictures
