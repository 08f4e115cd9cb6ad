#pragma once
// One screen quad reserved in a shared mesh and rewritten in place.

#include <memory>

#include "gfx3d/Mesh3D.h"

class QuadGeometry3D {
 public:
  explicit QuadGeometry3D(std::shared_ptr<Mesh3D> mesh);

  void Update(double cw, double ch, double x, double y, double w, double h, double r,
              const Mesh3D::OptUV& uvs = std::nullopt, const Mesh3D::OptUV& suvs = std::nullopt);

  int VertOff = 0;

 private:
  std::shared_ptr<Mesh3D> mesh_;
};
