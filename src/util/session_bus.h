#pragma once
// The desktop session bus. When a session has none, GLib autolaunches one (dbus-launch) the
// first time GTK, WebKit or libsecret asks for it: a slow start, and a daemon left behind. We
// point GLib at an address that fails at once instead, and keep that choice to ourselves.

#include <vector>

namespace pellory {

// True when the session already has a bus (an address, or the usual socket in XDG_RUNTIME_DIR).
bool SessionBusConfigured();

// When no bus is configured, sets DBUS_SESSION_BUS_ADDRESS to an address GLib refuses at once.
// Changes the environment: call it before any thread starts.
void PreventSessionBusAutolaunch();

// The environment for programs started for the user (browser, installer): our own
// DBUS_SESSION_BUS_ADDRESS left out, so they find or start a bus as they normally would.
std::vector<char*> LaunchEnvironment();

}  // namespace pellory
