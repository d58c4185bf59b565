/*
 * Pins the 32-bit FNV-1a hash to fixed values and shows how method ids derive from it.
 * QualifiedMethodName puts the package path before service and method, and Fnv1a32 hashes that
 * text, so a change in either one changes the ids.
 */
#include "util/fnv1a.h"

#include <gtest/gtest.h>

#include "bridge/method_table.h"

namespace pellory {
namespace {

TEST(Fnv1a, KnownValues) {
  struct Case {
    const char* text;
    std::uint32_t hash;
  };
  const Case cases[] = {
      {"", 2166136261u},
      {"a", 0xe40c292cu},
      {"foobar", 0xbf9cf968u},
      {"pellory/internal/service.UpdateService.GetAppVersion", 2371737867u},
  };
  for (const auto& c : cases) EXPECT_EQ(Fnv1a32(c.text), c.hash) << c.text;
}

TEST(Fnv1a, MethodIdIsHashOfQualifiedName) {
  EXPECT_EQ(QualifiedMethodName("DBService", "Connect"),
            "pellory/internal/service.DBService.Connect");
  // A misspelt name gives another id.
  EXPECT_NE(Fnv1a32(QualifiedMethodName("DBService", "Connect")),
            Fnv1a32(QualifiedMethodName("DBService", "Conect")));
}

}  // namespace
}  // namespace pellory
