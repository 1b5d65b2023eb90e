// Built-in functions of the splash screens and the game information: the
// splash settings, the splashes of pictures, texts, videos and web pages,
// the information window and the actions that show them.
#pragma once

#include <span>

#include "library/Function_List.h"

namespace px {

std::span<const FunctionDef> SplashFunctions();

}  // namespace px
