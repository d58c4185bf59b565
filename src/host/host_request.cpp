/*
 * Turns an operation name and a JSON argument list into a typed request or an error text. The name
 * is tried against groups of operations that share an argument shape, and each group fills just
 * its own part of the request, leaving the rest at the defaults. The helpers check a value's type
 * before converting it and pass the first failure upwards as a Status, so a half-filled request
 * does not reach the caller.
 */
#include "host/host_request.h"

#include <array>
#include <string_view>

#include <fmt/format.h>

namespace pellory {
namespace {

// Operations that take no arguments.
constexpr std::array<std::string_view, 9> kPlainOps = {
    "env.info",           "window.show",      "window.focus",
    "window.minimise",    "window.close",     "window.toggleMaximise",
    "window.isMaximised", "window.startDrag", "clipboard.read"};

// A text member of an options object; absent and null mean empty.
Status ReadText(const Json& object, const char* key, std::string& out) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return Ok();
  if (!it->is_string()) return Error{fmt::format("{} must be a text", key)};
  out = it->get<std::string>();
  return Ok();
}

Status ReadFilters(const Json& object, std::vector<FileFilter>& out) {
  auto it = object.find("filters");
  if (it == object.end() || it->is_null()) return Ok();
  if (!it->is_array()) return Error{"filters must be a list"};
  for (const Json& item : *it) {
    if (!item.is_object()) return Error{"each filter must be an object"};
    FileFilter filter;
    // A filter without a name or patterns is kept with those members empty; one of the wrong type
    // refuses the whole list.
    if (Status name = ReadText(item, "name", filter.name); !name) return name;
    if (auto patterns = item.find("patterns"); patterns != item.end() && !patterns->is_null()) {
      if (!patterns->is_array()) return Error{"patterns must be a list"};
      for (const Json& pattern : *patterns) {
        if (!pattern.is_string()) return Error{"each pattern must be a text"};
        filter.patterns.push_back(pattern.get<std::string>());
      }
    }
    out.push_back(std::move(filter));
  }
  return Ok();
}

Status ReadDialogOptions(const Json& args, FileDialogOptions& out) {
  // Both [] and [null] leave the default options, while [5] is refused below.
  if (args.empty() || args[0].is_null()) return Ok();
  const Json& options = args[0];
  if (!options.is_object()) return Error{"the options must be an object"};
  for (auto [key, field] :
       {std::pair{"title", &out.title}, std::pair{"defaultName", &out.default_name},
        std::pair{"defaultPath", &out.default_path}}) {
    if (Status read = ReadText(options, key, *field); !read) return read;
  }
  return ReadFilters(options, out.filters);
}

}  // namespace

Result<HostRequest> DecodeHostRequest(const std::string& op, const Json& args) {
  // Checked before the name, so even operations without arguments need a list, though its contents
  // are then ignored.
  if (!args.is_array()) return Error{fmt::format("{}: the arguments must be a list", op)};
  HostRequest request;
  request.op = op;
  for (std::string_view plain : kPlainOps) {
    if (op == plain) return request;
  }
  if (op == "window.setBackgroundColour") {
    if (args.size() != 4)
      return Error{"window.setBackgroundColour expects red, green, blue, alpha"};
    for (std::size_t i = 0; i < 4; ++i) {
      // The type test must come first, since converting a text to a number would throw. Both ends
      // are allowed: 0 and 255 pass, 256 does not.
      if (!args[i].is_number() || args[i].get<double>() < 0 || args[i].get<double>() > 255) {
        return Error{"window.setBackgroundColour expects numbers from 0 to 255"};
      }
      request.colour[i] = args[i].get<double>();
    }
    return request;
  }
  if (op == "dialog.openFile" || op == "dialog.saveFile") {
    if (Status read = ReadDialogOptions(args, request.dialog); !read) {
      // Puts the operation in front of the helper's text, as in "dialog.openFile: title must be a
      // text".
      return Error{fmt::format("{}: {}", op, read.error().message)};
    }
    return request;
  }
  if (op == "clipboard.write" || op == "browser.open") {
    // Further arguments are ignored, and an empty text is accepted here.
    if (args.empty() || !args[0].is_string()) {
      return Error{op == "browser.open" ? "browser.open expects an address"
                                        : "clipboard.write expects a text"};
    }
    request.text = args[0].get<std::string>();
    return request;
  }
  return Error{fmt::format("unknown host operation {}", op)};
}

}  // namespace pellory
