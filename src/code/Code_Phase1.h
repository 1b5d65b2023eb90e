// Phase 1 of compiling: cutting the text into tokens.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "code/Code_Main.h"
#include "code/Code_Token.h"

namespace px {

// The most tokens one unit may have. Each token grows into syntax tree and
// executable nodes, so a unit past this would take gigabytes to compile; it
// is refused as a compile error instead of running the process out of
// memory.
inline constexpr std::size_t kMaxTokens = std::size_t{1} << 24;

// Lexes the whole text (ending in the look-ahead padding) into tokens that
// point into it, closed by an end token. An invalid character is the
// compile error "Unexpected symbol." at its position; more than `maxTokens`
// tokens the compile error "Program too large to compile." at the first
// token past the limit.
bool LexCode(const CompileContext& ctx, std::string_view text, std::vector<RToken1>& tokens,
             std::size_t maxTokens = kMaxTokens);

}  // namespace px
