// The application with the diagnostics service added; used by bridge and browser tests.
#include "app/application.h"
#include "test_service.h"

int main(int argc, char** argv) {
  static pellory::testing::TestService service;
  return pellory::RunApplication(argc, argv, [](pellory::MethodTable& table) {
    pellory::testing::RegisterTestService(table, &service);
  });
}
