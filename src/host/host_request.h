#pragma once
// Host operations as the page asks for them, decoded and checked before they reach a shell. A
// shell never reads a JSON value itself: the native one runs inside GLib callbacks, where a type
// error would end the process.

#include <array>
#include <string>
#include <vector>

#include "util/json_text.h"
#include "util/result.h"

namespace pellory {

struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;
};

struct FileDialogOptions {
  std::string title;
  std::string default_name;  // save dialogs
  std::string default_path;  // starting folder
  std::vector<FileFilter> filters;
};

struct HostRequest {
  std::string op;
  std::array<double, 4> colour{};  // window.setBackgroundColour: red, green, blue, alpha, 0–255
  std::string text;                // clipboard.write, browser.open
  FileDialogOptions dialog;        // dialog.openFile, dialog.saveFile
};

// Checks the operation name and its arguments; gives the request or the text of the refusal.
Result<HostRequest> DecodeHostRequest(const std::string& op, const Json& args);

}  // namespace pellory
