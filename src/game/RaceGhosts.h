#pragma once
// The ghosts of one race on the worker: the runs handed over by the race manager, decoded once
// into progress curves (in ascending rank), and every racing step their progress against the
// player's, the player's place among them and the visible ones written to the ghosts block.
//
// Ghosts block: one 16-byte big-endian entry per visible ghost, nearest the ship first: int32
// kind (1 the player's own run; 0 another player's run now ahead of the ghost ranked just above
// it; 2 any other), then the position as three float32.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Matrix3D.h"
#include "Vector3D.h"
#include "game/GhostCurve.h"
#include "plat/loop/SharedBytes.h"

class ShipWorld;

class RaceGhosts {
 public:
  static constexpr size_t kEntryBytes = 16;

  // Decodes the ghost list block (a list of ghost records in the record encoding, zlib) when it
  // is not empty and its length differs from the block decoded last, then clears it. A record
  // whose recording does not decompress (LZMA) or gives no curve is skipped; a block that does
  // not decode at all gives no ghosts. Failures are logged, never thrown.
  void Load(plat::SharedBytes& block);

  // Places the ghosts for racing step frameCount against the player's checkpoint count: sets
  // CurRank and Curpos and rewrites `out` from offset 0 with the visible ghosts (the block ends
  // after the last entry). shipSize and the camera's inverse decide how far a ghost sinks and
  // whether it is in view.
  void Update(const ShipWorld& world, int frameCount, int curCheckPnt, const Vector3D& shipPos,
              const Matrix3D& invCamMat, plat::SharedBytes& out);

  const std::vector<GhostCurve>& GhostRecs() const { return Recs; }
  int NumGhosts = 0;
  int NumRanks = 0;  // the highest rank among the ghosts
  int CurRank = 1;   // the best rank among the ghosts the player is ahead of, else NumRanks + 1
  int Curpos = 1;    // 1 + the ghosts ahead of the player

 private:
  // A visible ghost of this step; order is its place in Recs, which breaks ties of distance.
  struct Placed {
    double dist = 0;
    Vector3D pos;
    int32_t kind = 2;
    size_t order = 0;
  };

  void Place(const ShipWorld& world, double p, int32_t kind, size_t order, const Vector3D& shipPos,
             const Matrix3D& invCamMat);
  void Write(plat::Bytes& b) const;

  std::vector<GhostCurve> Recs;
  size_t CurGhostDatLen = 0;
  // Kept from step to step (reserved for every ghost at loading), so a step allocates nothing.
  std::vector<Placed> Visible;
  Vector3D InCamera;
};
