/*
 * Refuses file dialogs and clipboard access with fixed error texts, without looking at the context
 * or the options.
 */
#include "host/browser_shell.h"

namespace pellory {

Result<std::string> BrowserShell::FileDialog(const CallContext&, bool save,
                                             const FileDialogOptions&) {
  // An error, not an empty path, because an empty path means that the user cancelled.
  return Error{save ? "dialog.saveFile is not available in browser mode"
                    : "dialog.openFile is not available in browser mode"};
}

Result<std::string> BrowserShell::ReadClipboard(const CallContext&) {
  return Error{"clipboard.read is not available in browser mode"};
}

Status BrowserShell::WriteClipboard(const CallContext&, const std::string&) {
  return Error{"clipboard.write is not available in browser mode"};
}

}  // namespace pellory
