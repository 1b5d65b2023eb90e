// Built-in functions of 3D drawing: 3D mode, transforms and their stack,
// projections, lights, 3D primitives, shapes and models.
#pragma once

#include <span>

#include "library/Function_List.h"

namespace px {

std::span<const FunctionDef> D3DFunctions();

}  // namespace px
