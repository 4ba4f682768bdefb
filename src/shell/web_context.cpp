#include "shell/web_context.h"

#include "app/page_memory_limit.h"
#include "platform/memory.h"

namespace kelvo::shell {

namespace {

// The web view measures its process's memory at most once a second; its own check every 30 s
// would let a page add gigabytes between two looks.
constexpr double MEMORY_POLL_SECONDS = 1.0;

// Past the limit the web view ends the process (reported as having exceeded its memory limit),
// after one last attempt to give memory back.
WebKitMemoryPressureSettings* memory_limit() {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(
        settings, page_memory_limit_mib(platform::physical_memory_bytes()));
    webkit_memory_pressure_settings_set_kill_threshold(settings, 1.0);
    webkit_memory_pressure_settings_set_poll_interval(settings, MEMORY_POLL_SECONDS);
    return settings;
}

}  // namespace

WebKitWebContext* make_web_context(const std::string& identifier) {
    g_autofree gchar* data_dir =
        g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr);
    g_autofree gchar* cache_dir =
        g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr);
    g_autoptr(WebKitWebsiteDataManager) data = webkit_website_data_manager_new(
        "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
    g_autoptr(WebKitMemoryPressureSettings) memory = memory_limit();
    return WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                           "memory-pressure-settings", memory, nullptr));
}

}  // namespace kelvo::shell
