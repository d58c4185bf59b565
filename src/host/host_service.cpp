/*
 * Reads dialog options from JSON, checks colour values and registers the host methods under the
 * names by which they are called. Window, dialog and clipboard calls end in the shell given to the
 * service, while opening an address does not involve it. The option readers report a wrong type by
 * throwing, whereas the service methods return a Status or Result.
 */
#include "host/host_service.h"

#include <cstdlib>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "util/desktop_open.h"
#include "util/platform.h"

namespace pellory {
namespace {

// A text member of an options object; absent and null mean empty.
void ReadText(const Json& object, const char* key, std::string& out) {
  auto it = object.find(key);
  // Leaves `out` untouched, so the caller must have emptied it beforehand.
  if (it == object.end() || it->is_null()) return;
  if (!it->is_string()) throw std::invalid_argument(fmt::format("{} must be a text", key));
  out = it->get<std::string>();
}

std::vector<FileFilter> ReadFilters(const Json& object) {
  std::vector<FileFilter> filters;
  auto it = object.find("filters");
  if (it == object.end() || it->is_null()) return filters;
  if (!it->is_array()) throw std::invalid_argument("filters must be a list");
  for (const Json& item : *it) {
    if (!item.is_object()) throw std::invalid_argument("each filter must be an object");
    FileFilter filter;
    ReadText(item, "name", filter.name);
    if (auto patterns = item.find("patterns"); patterns != item.end() && !patterns->is_null()) {
      if (!patterns->is_array()) throw std::invalid_argument("patterns must be a list");
      for (const Json& pattern : *patterns) {
        if (!pattern.is_string()) throw std::invalid_argument("each pattern must be a text");
        filter.patterns.push_back(pattern.get<std::string>());
      }
    }
    // Filters keep the order of the list, and one without patterns is still added.
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace

void from_json(const Json& json, FileDialogOptions& options) {
  // Clears what a reused object held before, because the readers below skip absent members. If one
  // of them throws, earlier members are already filled in, so the object should not be used after
  // that.
  options = {};
  if (json.is_null()) return;
  if (!json.is_object()) throw std::invalid_argument("the options must be an object");
  ReadText(json, "title", options.title);
  ReadText(json, "defaultName", options.default_name);
  ReadText(json, "defaultPath", options.default_path);
  options.filters = ReadFilters(json);
}

HostEnv HostService::EnvInfo() {
  const char* home = std::getenv("HOME");
  // The values are matched to the members of HostEnv by position. All of them are strings, so a
  // swapped pair would still compile.
  return {OperatingSystemName(), ArchitectureName(), shell_.mode(), home ? home : "/"};
}

Status HostService::WindowSetBackgroundColour(const CallContext& ctx, double r, double g, double b,
                                              double a) {
  std::array<double, 4> rgba{r, g, b, a};
  // All four parts are checked before the shell is called, so a bad alpha cannot leave a colour
  // half applied.
  for (double part : rgba) {
    // Written so that NaN fails too.
    if (!(part >= 0 && part <= 255)) {
      return Error{"window.setBackgroundColour expects numbers from 0 to 255"};
    }
  }
  return shell_.SetBackgroundColour(ctx, rgba);
}

Status HostService::BrowserOpen(std::string url) {
  // The scheme check is made in the called function, and its refusal is returned unchanged.
  return OpenUrlInBrowser(url);
}

// The names in braces label the parameters in order, leaving out the call context: four names for
// the colour's r, g, b and a. `service` is passed on without being dereferenced here, which is
// what lets it be null.
void RegisterHostService(MethodTable& table, HostService* service) {
  constexpr std::string_view kName = kHostServiceName;
  table.Add(kName, "EnvInfo", service, &HostService::EnvInfo);
  table.Add(kName, "WindowShow", service, &HostService::WindowShow);
  table.Add(kName, "WindowFocus", service, &HostService::WindowFocus);
  table.Add(kName, "WindowSetBackgroundColour", service, &HostService::WindowSetBackgroundColour,
            {"r", "g", "b", "a"});
  table.Add(kName, "WindowMinimise", service, &HostService::WindowMinimise);
  table.Add(kName, "WindowToggleMaximise", service, &HostService::WindowToggleMaximise);
  table.Add(kName, "WindowIsMaximised", service, &HostService::WindowIsMaximised);
  table.Add(kName, "WindowStartDrag", service, &HostService::WindowStartDrag);
  table.Add(kName, "WindowClose", service, &HostService::WindowClose);
  table.Add(kName, "DialogOpenFile", service, &HostService::DialogOpenFile, {"options"});
  table.Add(kName, "DialogSaveFile", service, &HostService::DialogSaveFile, {"options"});
  table.Add(kName, "ClipboardRead", service, &HostService::ClipboardRead);
  table.Add(kName, "ClipboardWrite", service, &HostService::ClipboardWrite, {"text"});
  table.Add(kName, "BrowserOpen", service, &HostService::BrowserOpen, {"url"});
}

}  // namespace pellory
