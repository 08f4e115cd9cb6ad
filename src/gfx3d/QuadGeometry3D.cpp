/*
 * Construction appends an all-zero placeholder quad and notes where it starts; each update seeks
 * back there before writing with the update flag set.
 */
#include "gfx3d/QuadGeometry3D.h"

QuadGeometry3D::QuadGeometry3D(std::shared_ptr<Mesh3D> mesh) : mesh_(std::move(mesh)) {
  VertOff = mesh_->GetVertCount();
  mesh_->AddMesh2DQuad(0, 0, 0, 0, 0, 0, 0);
}

void QuadGeometry3D::Update(double cw, double ch, double x, double y, double w, double h,
                            double r, const Mesh3D::OptUV& uvs, const Mesh3D::OptUV& suvs) {
  mesh_->SetVertPosition(VertOff);
  mesh_->AddMesh2DQuad(cw, ch, x, y, w, h, r, uvs, suvs, true);
}
