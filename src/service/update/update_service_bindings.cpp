/*
 * Connects call names on the bridge to UpdateService members, one entry per callable method.
 * ServiceStartup is not among them, so starting the automatic check is left to C++ code.
 */
#include "service/update/update_service_bindings.h"

namespace pellory {

void RegisterUpdateService(MethodTable& table, UpdateService* service) {
  constexpr std::string_view kName = "UpdateService";
  using U = UpdateService;
  table.Add(kName, "GetAppVersion", service, &U::GetAppVersion);
  // The names in braces stand in the order of the C++ parameters.
  table.Add(kName, "CheckForUpdates", service, &U::CheckForUpdates, {"force"});
  table.Add(kName, "GetAutoCheck", service, &U::GetAutoCheck);
  table.Add(kName, "SetAutoCheck", service, &U::SetAutoCheck, {"enabled"});
  table.Add(kName, "GetIgnoredVersion", service, &U::GetIgnoredVersion);
  table.Add(kName, "IgnoreVersion", service, &U::IgnoreVersion, {"version"});
  // Both parameters are strings, so the compiler would not notice if these two names were swapped.
  table.Add(kName, "StartDownload", service, &U::StartDownload, {"url", "version"});
  table.Add(kName, "CancelDownload", service, &U::CancelDownload);
  table.Add(kName, "GetDownloadProgress", service, &U::GetDownloadProgress);
  // The call surface says "filePath" where the C++ parameter is `path`; renaming one does not
  // change the other.
  table.Add(kName, "InstallDownloadedUpdate", service, &U::InstallDownloadedUpdate, {"filePath"});
  table.Add(kName, "OpenDownloadedDirectory", service, &U::OpenDownloadedDirectory, {"filePath"});
  table.Add(kName, "OpenDownloadURL", service, &U::OpenDownloadURL, {"url"});
  table.Add(kName, "OpenDownloadPage", service, &U::OpenDownloadPage);
  table.Add(kName, "OpenReleasePage", service, &U::OpenReleasePage);
}

}  // namespace pellory
