#pragma once

#include <gio/gio.h>

#include "shell/glib_owner.h"

namespace kelvo::shell {

// Makes GTK (and through it the page's "prefers-color-scheme") follow the desktop's colour
// scheme as the settings portal reports it. Everything is asynchronous, so start-up never waits
// for the bus; without a bus or a portal nothing changes.
class ColorSchemeFollower {
  public:
    ColorSchemeFollower();
    ~ColorSchemeFollower();
    ColorSchemeFollower(const ColorSchemeFollower&) = delete;
    ColorSchemeFollower& operator=(const ColorSchemeFollower&) = delete;

  private:
    static void on_bus(GObject*, GAsyncResult* result, gpointer self);
    static void on_read(GObject* source, GAsyncResult* result, gpointer self);
    static void on_read_fallback(GObject* source, GAsyncResult* result, gpointer self);
    static void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar*, GVariant* parameters, gpointer self);
    void read(const char* method, GAsyncReadyCallback done);
    void apply(GVariant* value);

    GlibOwner<GCancellable> cancellable_;
    GlibOwner<GDBusConnection> bus_;
    guint subscription_ = 0;
    bool toolkit_default_ = false;
};

}  // namespace kelvo::shell
