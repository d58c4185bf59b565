#include "app/services.h"

#include "build_config.h"
#include "util/crypto.h"
#include "util/log.h"

namespace pellory {
namespace {

UsageReportSettings UsageSettingsFromBuild() {
  UsageReportSettings settings;
  settings.base_url = config::kUsageReportUrl;
  if (settings.base_url.empty()) return settings;
  auto key = crypto::HexDecode(config::kUsageReportKeyHex);
  auto iv = crypto::HexDecode(config::kUsageReportIvHex);
  if (!key || !iv || key->size() != 32 || iv->size() != 16) {
    LogLine("usage reporting is off: the build's report key must be 32 bytes and its IV 16 bytes");
    settings.base_url.clear();
    return settings;
  }
  settings.key = std::move(*key);
  settings.iv = std::move(*iv);
  return settings;
}

}  // namespace

std::unique_ptr<Services> BuildServices() {
  return std::make_unique<Services>(
      Services{UpdateService(config::kAppVersion), EventService(UsageSettingsFromBuild())});
}

void RegisterServices(MethodTable& table, Services& services) {
  constexpr std::string_view kUpdate = "UpdateService";
  table.Add(kUpdate, "GetAppVersion", &services.update, &UpdateService::GetAppVersion);
}

}  // namespace pellory
