#include "host/native_window.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <fmt/format.h>

#include "util/log.h"

namespace pellory {

struct NativeWindow::State {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  PageHub* hub = nullptr;
  bool shown = false;
  bool maximised = false;
  int width = 0;
  int height = 0;
  bool trace = std::getenv("PELLORY_TRACE_WINDOW") != nullptr;

  void Trace(const char* what) const {
    if (!trace) return;
    std::printf("window: %s\n", what);
    std::fflush(stdout);
  }
};

namespace {

constexpr int kWidth = 1360;
constexpr int kHeight = 860;
constexpr int kMinHeight = 680;

// Nothing may leave a GLib callback by exception: it would end the process. A failure is logged
// and the loop goes on.
template <typename Work>
void Guarded(const char* what, Work&& work) noexcept {
  try {
    work();
  } catch (const std::exception& e) {
    LogLine(fmt::format("{} failed: {}", what, e.what()));
  } catch (...) {
    LogLine(fmt::format("{} failed", what));
  }
}

// Runs `work` on the GTK main loop.
void OnMainLoop(std::function<void()> work) {
  auto boxed = std::make_unique<std::function<void()>>(std::move(work));
  // GLib owns the box from here and frees it through the destroy notify.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        Guarded("window operation", *static_cast<std::function<void()>*>(data));
        return G_SOURCE_REMOVE;
      },
      boxed.release(),
      [](gpointer data) {
        std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data));
      });
}

GdkRGBA ToGdk(double r, double g, double b, double a) {
  return GdkRGBA{r / 255, g / 255, b / 255, a / 255};
}

void ApplyFilters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const auto& filter : filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& pattern : filter.patterns)
      gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
}

// Runs a native file dialog; gives the chosen path or "" when cancelled.
std::string RunFileDialog(GtkWindow* parent, bool save, const FileDialogOptions& options) {
  std::string title = options.title.empty() ? (save ? "Save" : "Open") : options.title;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      title.c_str(), parent, save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN,
      nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  ApplyFilters(chooser, options.filters);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    if (!options.default_name.empty()) {
      gtk_file_chooser_set_current_name(chooser, options.default_name.c_str());
    }
  }
  if (!options.default_path.empty()) {
    gtk_file_chooser_set_current_folder(chooser, options.default_path.c_str());
  }
  std::string chosen;
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (char* path = gtk_file_chooser_get_filename(chooser)) {
      chosen = path;
      g_free(path);
    }
  }
  g_object_unref(dialog);
  return chosen;
}

gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* state = static_cast<NativeWindow::State*>(data);
  Guarded("window state event", [&] {
    bool maximised = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    if (maximised != state->maximised) {
      state->maximised = maximised;
      state->hub->EmitHostEvent(maximised ? "maximise" : "unmaximise");
    }
    if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) &&
        !(event->new_window_state & GDK_WINDOW_STATE_ICONIFIED)) {
      state->hub->EmitHostEvent("restore");
    }
  });
  return FALSE;
}

gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* state = static_cast<NativeWindow::State*>(data);
  if (event->width != state->width || event->height != state->height) {
    state->width = event->width;
    state->height = event->height;
    Guarded("resize event", [&] { state->hub->EmitHostEvent("resize"); });
  }
  return FALSE;
}

gboolean QuitOnSignal(gpointer) {
  gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

bool NativeWindow::InitToolkit() {
  return gtk_init_check(nullptr, nullptr);
}

NativeWindow::NativeWindow() : state_(std::make_unique<State>()) {}

NativeWindow::~NativeWindow() {
  if (state_->window) gtk_widget_destroy(state_->window);
}

void NativeWindow::Create(const std::string& url, boot::Rgba background, PageHub& hub) {
  State& s = *state_;
  s.hub = &hub;
  s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(s.window);
  gtk_window_set_title(window, "Pellory");
  gtk_window_set_default_size(window, kWidth, kHeight);
  GdkGeometry hints{};
  hints.min_width = kWidth;
  hints.min_height = kMinHeight;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(window, FALSE);  // the page draws its own title bar
  gtk_window_set_resizable(window, TRUE);

  s.view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  WebKitSettings* settings = webkit_web_view_get_settings(s.view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  GdkRGBA colour = ToGdk(background[0], background[1], background[2], background[3]);
  webkit_web_view_set_background_color(s.view, &colour);
  gtk_drag_dest_unset(GTK_WIDGET(s.view));  // no file drop onto the page
  // The page brings its own context menus.
  g_signal_connect(s.view, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  gtk_container_add(GTK_CONTAINER(s.window), GTK_WIDGET(s.view));
  gtk_widget_show(GTK_WIDGET(s.view));  // the window itself stays hidden until the page asks

  g_signal_connect(s.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     static_cast<State*>(data)->window = nullptr;
                     gtk_main_quit();
                   }),
                   &s);
  g_signal_connect(s.window, "window-state-event", G_CALLBACK(OnWindowState), &s);
  g_signal_connect(s.window, "configure-event", G_CALLBACK(OnConfigure), &s);
  g_unix_signal_add(SIGINT, QuitOnSignal, nullptr);
  g_unix_signal_add(SIGTERM, QuitOnSignal, nullptr);

  webkit_web_view_load_uri(s.view, url.c_str());
  s.Trace("created hidden");
}

void NativeWindow::Run() {
  gtk_main();
}

namespace {

using Answer = std::function<void(Result<Json>)>;

void RunOnWindow(NativeWindow::State& s, const HostRequest& request, const Answer& reply) {
  if (s.window == nullptr) return reply(Error{"the window is closed"});
  GtkWindow* window = GTK_WINDOW(s.window);
  const std::string& op = request.op;
  if (op == "env.info") return reply(HostEnvironmentInfo("native"));
  if (op == "window.show") {
    if (!s.shown) {
      s.shown = true;
      gtk_widget_show(s.window);
      s.Trace("shown");
    }
    return reply(Json(nullptr));
  }
  if (op == "window.focus") {
    gtk_window_present(window);
    return reply(Json(nullptr));
  }
  if (op == "window.setBackgroundColour") {
    const auto& [r, g, b, a] = request.colour;
    GdkRGBA colour = ToGdk(r, g, b, a);
    webkit_web_view_set_background_color(s.view, &colour);
    return reply(Json(nullptr));
  }
  if (op == "window.minimise") {
    gtk_window_iconify(window);
    return reply(Json(nullptr));
  }
  if (op == "window.toggleMaximise") {
    if (gtk_window_is_maximized(window)) {
      gtk_window_unmaximize(window);
    } else {
      gtk_window_maximize(window);
    }
    return reply(Json(nullptr));
  }
  if (op == "window.isMaximised")
    return reply(Json(static_cast<bool>(gtk_window_is_maximized(window))));
  if (op == "window.startDrag") {
    // The window has no title bar: the page's top strip asks, on a press, to move it from
    // where the pointer is now (the button is still held).
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(s.window));
    GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
    if (pointer != nullptr) {
      gint x = 0;
      gint y = 0;
      gdk_device_get_position(pointer, nullptr, &x, &y);
      gtk_window_begin_move_drag(window, 1, x, y, GDK_CURRENT_TIME);
    }
    return reply(Json(nullptr));
  }
  if (op == "window.close") {
    reply(Json(nullptr));
    gtk_window_close(window);
    return;
  }
  if (op == "dialog.openFile" || op == "dialog.saveFile") {
    return reply(Json(RunFileDialog(window, op == "dialog.saveFile", request.dialog)));
  }
  if (op == "clipboard.write") {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), request.text.c_str(),
                           static_cast<gint>(request.text.size()));
    return reply(Json(nullptr));
  }
  if (op == "clipboard.read") {
    auto boxed = std::make_unique<Answer>(reply);  // the callback takes it back
    gtk_clipboard_request_text(
        gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
        [](GtkClipboard*, const gchar* text, gpointer data) {
          std::unique_ptr<Answer> owned(static_cast<Answer*>(data));
          Guarded("clipboard.read", [&] { (*owned)(Json(text ? text : "")); });
        },
        boxed.release());
    return;
  }
  if (op == "browser.open") {
    Status opened = OpenUrlInBrowser(request.text);
    if (!opened) return reply(opened.error());
    return reply(Json(nullptr));
  }
  reply(Error{fmt::format("unknown host operation {}", op)});
}

}  // namespace

void NativeWindow::Handle(HostRequest request, Reply reply) {
  State* s = state_.get();
  // The reply is shared so that a failure inside the loop can still answer, once.
  auto once = std::make_shared<Reply>(std::move(reply));
  auto answer = [once](Result<Json> outcome) {
    if (!*once) return;
    Reply taken = std::move(*once);
    *once = nullptr;
    taken(std::move(outcome));
  };
  OnMainLoop([s, request = std::move(request), answer] {
    try {
      RunOnWindow(*s, request, answer);
    } catch (const std::exception& e) {
      answer(Error{fmt::format("{} failed: {}", request.op, e.what())});
    }
  });
}

}  // namespace pellory
