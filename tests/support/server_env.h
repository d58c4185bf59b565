#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace pellory::testing {

// An address or credential exported by tools/test-servers.sh. A missing one fails the running
// test, never skips it (./test always starts the servers); outside a test, in a benchmark, it ends
// the process.
inline std::string Env(const char* name) {
  const char* value = std::getenv(name);
  if (value != nullptr && *value != '\0') return value;
  if (::testing::UnitTest::GetInstance()->current_test_info() == nullptr) {
    std::fprintf(stderr, "%s is not set; run under tools/test-servers.sh\n", name);
    std::exit(2);
  }
  ADD_FAILURE() << name << " is not set; run under tools/test-servers.sh";
  return "";
}

}  // namespace pellory::testing
