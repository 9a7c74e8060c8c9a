#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace rv {

/// The mesh of an object, drawn by its MeshRenderer. Copies share the mesh.
class MeshFilter : public Component {
  RV_COMPONENT(MeshFilter)

 public:
  std::shared_ptr<const Mesh> mesh;
};

}  // namespace rv
