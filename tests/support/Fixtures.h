#pragma once
// The real Access files some tests read. They come from ../shared/fixtures beside the repository,
// which CI provides; a clone of the repository alone has none, and the tests that need them skip,
// naming the file and where it comes from.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace arsenal::test {

std::string FixturePath(const std::string& name);
// Empty when the fixture is here; otherwise the reason a test that needs it is skipped.
std::string MissingFixture(const std::string& name);
// A writable copy of a read-only fixture in the folder.
std::string CopyFixture(const TempDir& dir, const std::string& name);

} // namespace arsenal::test

// Skips the running test when the fixture `name` is not here; put it before the test's first step.
#define ARSENAL_REQUIRE_FIXTURE(name)                                                                                  \
    if (const std::string arsenal_missing = ::arsenal::test::MissingFixture(name); !arsenal_missing.empty())           \
    GTEST_SKIP() << arsenal_missing
