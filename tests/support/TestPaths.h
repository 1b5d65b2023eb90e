// Where this build's programs and the sources it was made from are, found
// when the tests run: beside the test program, and in the build's CMake
// cache. Nothing here depends on the checkout's path when compiled, so a
// fresh clone anywhere takes these objects from the compiler cache.
#pragma once

#include <string>

namespace pxtest {

// A file of the build folder (the one that holds the test program), e.g.
// "pxrun" or "tests/pxtestlib.so".
std::string BuildPath(const std::string& relative = {});
// A file of the source tree the build was configured from.
std::string SourcePath(const std::string& relative = {});
// The CMake program that configured the build.
std::string CMakeProgram();

}  // namespace pxtest

#define PXRUN_BINARY (pxtest::BuildPath("pxrun"))
#define PXPACK_BINARY (pxtest::BuildPath("pxpack"))
#define PXTEST_NATIVE_LIBRARY (pxtest::BuildPath("tests/pxtestlib.so"))
