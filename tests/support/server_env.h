#pragma once

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

namespace pellory::testing {

// An address or credential exported by tools/test-servers.sh. A missing one is a failure, never a
// skip: ./test always starts the servers.
inline std::string Env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    ADD_FAILURE() << name << " is not set; run under tools/test-servers.sh";
    return "";
  }
  return value;
}

}  // namespace pellory::testing
