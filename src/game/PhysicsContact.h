#pragma once
// One contact of a collision pass: where the sphere touches a triangle and by which of its parts.

#include "Vector3D.h"

enum class PhysicsContactKind {
  Normal,  // inside the triangle's face
  Edge,
  Vertex,
};

// "Normal", "Edge" or "Vertex".
constexpr const char* PhysicsContactKindName(PhysicsContactKind kind) {
  switch (kind) {
    case PhysicsContactKind::Normal:
      return "Normal";
    case PhysicsContactKind::Edge:
      return "Edge";
    case PhysicsContactKind::Vertex:
      return "Vertex";
  }
  return "";
}

struct PhysicsContact {
  Vector3D H;  // the hit point, in the sphere's scaled coordinates
  PhysicsContactKind T = PhysicsContactKind::Normal;
};
