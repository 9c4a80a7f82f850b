#pragma once
// The robustness tests' register, written by mkdemo; the folder and the second connection come
// from the shared test support.

#include "TestSupport.h"

#include <string>

namespace arsenal::robust {

using arsenal::test::Connection;
using arsenal::test::ReadBytes;
using arsenal::test::TempDir;

// A demo register (mkdemo) with `kontrolRows` log rows.
std::string MakeRegister(const TempDir& dir, const std::string& name, int kontrolRows = 20);

} // namespace arsenal::robust
