#pragma once
// The world constants of the track: lengths in world units (one metre is 100 units, y is up).

class TrackConstants {
 public:
  static constexpr double Meter = 100;
  static constexpr double ScaleMult = 1500;  // world units per unit of the server's coordinates
  static constexpr double ShipSize = 400;
  static constexpr double RoadWid = 8000;
  static constexpr double RoadHei = 100;      // road surface above the track point
  static constexpr double RoadSideHei = 400;  // rise and width of a barrier slope
  static constexpr double TunnelHei = 600;    // gate posts above the barrier top
  static constexpr double BusHei = 700;
  static constexpr double BusWid = 900;
  static constexpr double BusLen = 1300;
  static constexpr double BldWid = 5000;
  static constexpr double BldOff = 7000;
  static constexpr double BldSHei = 5000;
  static constexpr int MaxRows = 3;
  static constexpr int MaxBldHei = 9;

  // Track points a bus moves per simulation step.
  static constexpr double BusSpeed = 1.0 / 3;
  // The outer edge of the barrier tops, about which the road banks.
  static constexpr double BankEdge = RoadWid / 2 + 2 * RoadSideHei;

  // The hills: ten of them, 20 metres high, each reaching 75 points to either side.
  static constexpr int NumHills = 10;
  static constexpr double HillHei = 2000;
  static constexpr int HillHalfWidth = 75;
  // Banking: 5 x (the sums of the turns over 40, 20 and 10 points around a point) / 70, capped
  // from above only.
  static constexpr double MaxBank = 11;
};
