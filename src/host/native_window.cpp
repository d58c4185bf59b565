#include "host/native_window.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "util/log.h"
#include "util/startup_trace.h"

namespace pellory {

struct NativeWindow::State {
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  GtkCssProvider* window_css = nullptr;  // owned: the window's own background
  PageHub* hub = nullptr;
  bool shown = false;
  bool maximised = false;
  int width = 0;
  int height = 0;
  // Set once the page decided to close: the next delete-event goes through.
  bool close_confirmed = false;
  gint64 close_requested_at = 0;  // monotonic microseconds of the last close asked of the page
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
constexpr guint kWebMemoryLimitMb = 512;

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

// The window shows before the page's first frame: the window itself (which X paints the moment
// it maps) and the view both take the page's background, so a dark theme never flashes light.
void PaintBackground(NativeWindow::State& s, const GdkRGBA& colour) {
  webkit_web_view_set_background_color(s.view, &colour);
  if (s.window_css == nullptr) {
    s.window_css = gtk_css_provider_new();
    gtk_style_context_add_provider(gtk_widget_get_style_context(s.window),
                                   GTK_STYLE_PROVIDER(s.window_css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  gchar* text = gdk_rgba_to_string(&colour);
  std::string css = fmt::format("window {{ background-color: {}; }}", text);
  g_free(text);
  gtk_css_provider_load_from_data(s.window_css, css.c_str(), -1, nullptr);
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
  if (state->hub == nullptr) return FALSE;  // not loaded yet: no page to tell
  Guarded("window state event", [&] {
    bool maximised = event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED;
    if (maximised != state->maximised) {
      state->maximised = maximised;
      state->hub->Emit(maximised ? kWindowMaximiseEvent : kWindowUnmaximiseEvent, nullptr);
    }
    if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) &&
        !(event->new_window_state & GDK_WINDOW_STATE_ICONIFIED)) {
      state->hub->Emit(kWindowRestoreEvent, nullptr);
    }
  });
  return FALSE;
}

// A second close within this time of the first closes at once, whatever the page does.
constexpr gint64 kInsistUs = 3'000'000;

// A close from the window manager goes through the page first: it stores the drafts typed in
// the last moment and asks about open transactions, then closes the window itself (or stays,
// when the user cancels). No page, or a close asked for twice in a row, closes at once.
gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
  auto* state = static_cast<NativeWindow::State*>(data);
  if (state->close_confirmed || state->hub == nullptr || state->hub->size() == 0) return FALSE;
  const gint64 now = g_get_monotonic_time();
  if (state->close_requested_at != 0 && now - state->close_requested_at < kInsistUs) return FALSE;
  state->close_requested_at = now;
  Guarded("close request", [&] { state->hub->Emit(kWindowCloseRequestEvent, nullptr); });
  return TRUE;
}

gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
  auto* state = static_cast<NativeWindow::State*>(data);
  if (state->hub == nullptr) return FALSE;
  if (event->width != state->width || event->height != state->height) {
    state->width = event->width;
    state->height = event->height;
    Guarded("resize event", [&] { state->hub->Emit(kWindowResizeEvent, nullptr); });
  }
  return FALSE;
}

// GPU rendering needs a DRM render node we may open. Without one, GL is drawn by the CPU, and
// the compositor then costs start time and memory (a whole GL stack in the web process) while
// buying nothing: the page is a flat UI whose grid draws into its own canvas.
bool HasGpuRendering() {
  const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (software && *software && std::strcmp(software, "0") != 0) return false;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    if (entry.path().filename().string().starts_with("renderD") &&
        ::access(entry.path().c_str(), R_OK | W_OK) == 0) {
      return true;
    }
  }
  return false;
}

// One page from our own loopback server, loaded once: WebKit's caches and history are dead
// weight here, so the settings trade them away for memory.
WebKitWebView* MakeWebView() {
  // The web process releases caches once it passes a third of this (WebKit's default
  // conservative threshold) and collects harder at half; the kill threshold stays off.
  WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(pressure, kWebMemoryLimitMb);
  webkit_website_data_manager_set_memory_pressure_settings(pressure);  // network process
  WebKitWebContext* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", pressure, nullptr));
  webkit_memory_pressure_settings_free(pressure);
  // No memory cache, no back/forward cache: every file is fetched once from 127.0.0.1.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  g_signal_connect(
      context, "initialize-web-extensions",
      G_CALLBACK(+[](WebKitWebContext*, gpointer) { TraceStartup("web process launching"); }),
      nullptr);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  g_object_unref(context);  // the view keeps it
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  webkit_settings_set_enable_webgl(settings, FALSE);  // nothing of ours uses it
  if (!HasGpuRendering()) {
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  return view;
}

// The view draws only once the window shows; the first draw is the start benchmark's last stage.
gboolean OnFirstDraw(GtkWidget* widget, cairo_t*, gpointer) {
  TraceStartup("first frame drawn");
  g_signal_handlers_disconnect_by_func(widget, reinterpret_cast<gpointer>(OnFirstDraw), nullptr);
  return FALSE;
}

gboolean QuitOnSignal(gpointer) {
  if (gtk_main_level() > 0) gtk_main_quit();
  return G_SOURCE_REMOVE;
}

}  // namespace

bool NativeWindow::InitToolkit() {
  return gtk_init_check(nullptr, nullptr);
}

NativeWindow::NativeWindow() : state_(std::make_unique<State>()) {}

NativeWindow::~NativeWindow() {
  if (state_->window) gtk_widget_destroy(state_->window);
  if (state_->window_css) g_object_unref(state_->window_css);
}

void NativeWindow::Prepare(boot::Rgba background) {
  State& s = *state_;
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

  s.view = MakeWebView();
  GdkRGBA colour = ToGdk(background[0], background[1], background[2], background[3]);
  PaintBackground(s, colour);
  gtk_drag_dest_unset(GTK_WIDGET(s.view));  // no file drop onto the page
  // The page brings its own context menus.
  g_signal_connect(s.view, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer) -> gboolean { return TRUE; }),
                   nullptr);
  g_signal_connect(s.view, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer) {
                     if (event == WEBKIT_LOAD_COMMITTED) TraceStartup("page committed");
                     if (event == WEBKIT_LOAD_FINISHED) TraceStartup("page loaded");
                   }),
                   nullptr);
  g_signal_connect_after(s.view, "draw", G_CALLBACK(OnFirstDraw), nullptr);
  gtk_container_add(GTK_CONTAINER(s.window), GTK_WIDGET(s.view));
  gtk_widget_show(GTK_WIDGET(s.view));  // the window itself stays hidden until the page asks

  g_signal_connect(s.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     static_cast<State*>(data)->window = nullptr;
                     // Also reached from the destructor, after the loop has already ended.
                     if (gtk_main_level() > 0) gtk_main_quit();
                   }),
                   &s);
  g_signal_connect(s.window, "window-state-event", G_CALLBACK(OnWindowState), &s);
  g_signal_connect(s.window, "configure-event", G_CALLBACK(OnConfigure), &s);
  g_signal_connect(s.window, "delete-event", G_CALLBACK(OnDeleteEvent), &s);
  g_unix_signal_add(SIGINT, QuitOnSignal, nullptr);
  g_unix_signal_add(SIGTERM, QuitOnSignal, nullptr);
  s.Trace("created hidden");
  TraceStartup("web view created");
}

void NativeWindow::Load(const std::string& url, PageHub& hub) {
  State& s = *state_;
  s.hub = &hub;
  webkit_web_view_load_uri(s.view, url.c_str());
  TraceStartup("page load requested");
}

void NativeWindow::Run() {
  gtk_main();
}

Result<Json> NativeWindow::OnWindow(const CallContext& ctx, WindowWork work) {
  struct Waiter {
    std::mutex mutex;
    std::condition_variable_any done;
    std::optional<Result<Json>> answer;
  };
  auto waiter = std::make_shared<Waiter>();
  Answer answer = [waiter](Result<Json> outcome) {
    std::lock_guard lock(waiter->mutex);
    if (!waiter->answer) waiter->answer.emplace(std::move(outcome));
    waiter->done.notify_all();
  };
  OnMainLoop([s = state_.get(), work = std::move(work), answer] {
    if (s->window == nullptr) return answer(Error{"the window is closed"});
    try {
      work(*s, answer);
    } catch (const std::exception& e) {
      answer(Error{fmt::format("window operation failed: {}", e.what())});
    }
  });
  std::unique_lock lock(waiter->mutex);
  // A cancelled call stops waiting; its late answer goes nowhere.
  if (!waiter->done.wait(lock, ctx.stop, [&] { return waiter->answer.has_value(); })) {
    return Error{"cancelled"};
  }
  return std::move(*waiter->answer);
}

namespace {

Status AsStatus(const Result<Json>& outcome) {
  if (!outcome) return outcome.error();
  return Ok();
}

Result<std::string> AsText(Result<Json> outcome) {
  if (!outcome) return outcome.error();
  return outcome->is_string() ? outcome->get<std::string>() : std::string();
}

void RunWindowOp(NativeWindow::State& s, WindowOp op) {
  GtkWindow* window = GTK_WINDOW(s.window);
  switch (op) {
    case WindowOp::kShow:
      if (!s.shown) {
        s.shown = true;
        gtk_widget_show(s.window);
        s.Trace("shown");
        TraceStartup("window shown");
      }
      return;
    case WindowOp::kFocus:
      gtk_window_present(window);
      return;
    case WindowOp::kMinimise:
      gtk_window_iconify(window);
      return;
    case WindowOp::kToggleMaximise:
      if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
      } else {
        gtk_window_maximize(window);
      }
      return;
    case WindowOp::kStartDrag: {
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
      return;
    }
    case WindowOp::kClose:
      gtk_window_close(window);
      return;
  }
}

}  // namespace

Status NativeWindow::Window(const CallContext& ctx, WindowOp op) {
  if (op == WindowOp::kClose) {
    // Answered before the window goes, so the page hears back before the loop ends.
    OnMainLoop([s = state_.get()] {
      s->close_confirmed = true;
      if (s->window) RunWindowOp(*s, WindowOp::kClose);
    });
    return Ok();
  }
  return AsStatus(OnWindow(ctx, [op](State& s, const Answer& answer) {
    RunWindowOp(s, op);
    answer(Json(nullptr));
  }));
}

Status NativeWindow::SetBackgroundColour(const CallContext& ctx,
                                         const std::array<double, 4>& rgba) {
  return AsStatus(OnWindow(ctx, [rgba](State& s, const Answer& answer) {
    GdkRGBA colour = ToGdk(rgba[0], rgba[1], rgba[2], rgba[3]);
    PaintBackground(s, colour);
    answer(Json(nullptr));
  }));
}

Result<bool> NativeWindow::IsMaximised(const CallContext& ctx) {
  auto outcome = OnWindow(ctx, [](State& s, const Answer& answer) {
    answer(Json(static_cast<bool>(gtk_window_is_maximized(GTK_WINDOW(s.window)))));
  });
  if (!outcome) return outcome.error();
  return outcome->is_boolean() && outcome->get<bool>();
}

Result<std::string> NativeWindow::FileDialog(const CallContext& ctx, bool save,
                                             const FileDialogOptions& options) {
  return AsText(OnWindow(ctx, [save, options](State& s, const Answer& answer) {
    answer(Json(RunFileDialog(GTK_WINDOW(s.window), save, options)));
  }));
}

Result<std::string> NativeWindow::ReadClipboard(const CallContext& ctx) {
  return AsText(OnWindow(ctx, [](State&, const Answer& answer) {
    auto boxed = std::make_unique<Answer>(answer);  // the callback takes it back
    gtk_clipboard_request_text(
        gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
        [](GtkClipboard*, const gchar* text, gpointer data) {
          std::unique_ptr<Answer> owned(static_cast<Answer*>(data));
          Guarded("clipboard read", [&] { (*owned)(Json(text ? text : "")); });
        },
        boxed.release());
  }));
}

Status NativeWindow::WriteClipboard(const CallContext& ctx, const std::string& text) {
  return AsStatus(OnWindow(ctx, [text](State&, const Answer& answer) {
    gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(),
                           static_cast<gint>(text.size()));
    answer(Json(nullptr));
  }));
}

}  // namespace pellory
