/*
 * Stores the version an UpdateService is built with, less one leading lower-case "v".
 */
#include "service/update_service.h"

namespace pellory {

std::string NormalizeVersion(std::string version) {
  if (!version.empty() && version.front() == 'v') version.erase(0, 1);
  return version;
}

UpdateService::UpdateService(std::string version) : version_(NormalizeVersion(std::move(version))) {}

}  // namespace pellory
