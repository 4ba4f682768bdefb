/*
 * Keeps GTK's prefer-dark setting in step with the desktop's colour-scheme setting. The
 * constructor remembers GTK's own default and asks for the session bus; when it comes, on_bus
 * subscribes to the portal's change signal and reads the current value with ReadOne, falling back
 * to Read on an unknown-method error. Each value, read or signalled, goes through apply, which
 * unwraps it and sets the setting from prefer_dark_theme. One cancellable is shared by every call,
 * and the destructor cancels it so that callbacks still pending leave the freed object alone.
 */
#include "shell/color_scheme_follower.h"

#include <gtk/gtk.h>

#include "app/color_scheme.h"

namespace kelvo::shell {

namespace {

constexpr const char* PORTAL_NAME = "org.freedesktop.portal.Desktop";
constexpr const char* PORTAL_PATH = "/org/freedesktop/portal/desktop";
constexpr const char* SETTINGS_INTERFACE = "org.freedesktop.portal.Settings";
constexpr const char* APPEARANCE = "org.freedesktop.appearance";
constexpr const char* COLOR_SCHEME = "color-scheme";
constexpr const char* PREFER_DARK_PROPERTY = "gtk-application-prefer-dark-theme";

// The older Read answers the value wrapped in one more variant than ReadOne does.
GVariant* unwrap(GVariant* value) {
    // Takes its own reference, so the caller's value is untouched and the result is the caller's
    // to free. From ReadOne the child is v holding u, one pass; from Read it is v holding v
    // holding u, two passes.
    GVariant* inner = g_variant_ref(value);
    while (g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) {
        // Each outer level is released once its content is taken.
        g_autoptr(GVariant) outer = inner;
        inner = g_variant_get_variant(outer);
    }
    return inner;
}

// A callback of a call cancelled because its follower is gone must not touch it.
bool cancelled(const GError* error) {
    return error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
}

}  // namespace

ColorSchemeFollower::ColorSchemeFollower() : cancellable_(g_cancellable_new()) {
    // Without default settings toolkit_default_ stays false.
    if (GtkSettings* settings = gtk_settings_get_default()) {
        gboolean dark = FALSE;
        g_object_get(settings, PREFER_DARK_PROPERTY, &dark, nullptr);
        toolkit_default_ = dark;
    }
    // The connection is made on a GDBus thread. Two threads registering GIO's socket address
    // types at once can deadlock inside GLib's type system (seen at start-up beside WebKit's
    // own set-up), so they are registered here first, on this thread.
    g_type_ensure(G_TYPE_INET_SOCKET_ADDRESS);
    g_type_ensure(G_TYPE_PROXY_ADDRESS);
    g_type_ensure(G_TYPE_UNIX_SOCKET_ADDRESS);
    g_type_ensure(G_TYPE_SOCKET_CLIENT);
    // A cancelled bus request finishes with no connection, so on_bus returns before it touches the
    // follower.
    g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), &ColorSchemeFollower::on_bus, this);
}

ColorSchemeFollower::~ColorSchemeFollower() {
    g_cancellable_cancel(cancellable_.get());
    // A zero subscription means on_bus never subscribed.
    if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

void ColorSchemeFollower::on_bus(GObject*, GAsyncResult* result, gpointer self) {
    g_autoptr(GError) error = nullptr;
    GDBusConnection* bus = g_bus_get_finish(result, &error);
    if (!bus) return;  // no session bus: nothing to follow
    auto* follower = static_cast<ColorSchemeFollower*>(self);
    follower->bus_.reset(bus);
    // The signal is matched on sender, interface, member, path and first argument, so only
    // appearance changes arrive; the key is checked in the handler.
    follower->subscription_ = g_dbus_connection_signal_subscribe(
        bus, PORTAL_NAME, SETTINGS_INTERFACE, "SettingChanged", PORTAL_PATH, APPEARANCE,
        G_DBUS_SIGNAL_FLAGS_NONE, &ColorSchemeFollower::on_setting_changed, follower, nullptr);
    follower->read("ReadOne", &ColorSchemeFollower::on_read);
}

void ColorSchemeFollower::read(const char* method, GAsyncReadyCallback done) {
    g_dbus_connection_call(bus_.get(), PORTAL_NAME, PORTAL_PATH, SETTINGS_INTERFACE, method,
                           g_variant_new("(ss)", APPEARANCE, COLOR_SCHEME), G_VARIANT_TYPE("(v)"),
                           G_DBUS_CALL_FLAGS_NONE, -1, cancellable_.get(), done, this);
}

void ColorSchemeFollower::on_read(GObject* source, GAsyncResult* result, gpointer self) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (cancelled(error)) return;
    auto* follower = static_cast<ColorSchemeFollower*>(self);
    if (!reply) {
        // Portals before version 2 know only Read; one without the key answers an error too.
        if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD)) {
            follower->read("Read", &ColorSchemeFollower::on_read_fallback);
        }
        return;
    }
    g_autoptr(GVariant) value = g_variant_get_child_value(reply, 0);
    follower->apply(value);
}

void ColorSchemeFollower::on_read_fallback(GObject* source, GAsyncResult* result, gpointer self) {
    g_autoptr(GError) error = nullptr;
    g_autoptr(GVariant) reply =
        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    // No cancelled check is needed: a cancelled call gives no reply and this returns before using
    // self.
    if (!reply) return;
    g_autoptr(GVariant) value = g_variant_get_child_value(reply, 0);
    static_cast<ColorSchemeFollower*>(self)->apply(value);
}

void ColorSchemeFollower::on_setting_changed(GDBusConnection*, const gchar*, const gchar*,
                                             const gchar*, const gchar*, GVariant* parameters,
                                             gpointer self) {
    // g_variant_get needs this exact type, so a signal of any other shape is dropped.
    if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
    const gchar* name_space = nullptr;
    const gchar* key = nullptr;
    g_autoptr(GVariant) value = nullptr;
    // The strings are borrowed from parameters; value is a new reference, freed on return.
    g_variant_get(parameters, "(&s&sv)", &name_space, &key, &value);
    if (g_strcmp0(name_space, APPEARANCE) == 0 && g_strcmp0(key, COLOR_SCHEME) == 0) {
        static_cast<ColorSchemeFollower*>(self)->apply(value);
    }
}

void ColorSchemeFollower::apply(GVariant* value) {
    g_autoptr(GVariant) inner = unwrap(value);
    // A value of any other type changes nothing.
    if (g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
        const bool dark = prefer_dark_theme(g_variant_get_uint32(inner), toolkit_default_);
        if (GtkSettings* settings = gtk_settings_get_default()) {
            g_object_set(settings, PREFER_DARK_PROPERTY, dark ? TRUE : FALSE, nullptr);
        }
    }
}

}  // namespace kelvo::shell
