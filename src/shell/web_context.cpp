#include "shell/web_context.h"

#include "app/page_memory_limit.h"
#include "platform/memory.h"

namespace kelvo::shell {

namespace {

// The page needs nothing from the network, yet the web view opens a connection to a link's
// address while it still asks whether to follow it. Every request leaves through a proxy at the
// broadcast address, to which the system refuses a TCP connection before sending anything: no
// packet leaves the machine, and nothing anywhere can be listening.
constexpr const char* NOWHERE = "http://255.255.255.255:9";

// The web view measures its process's memory at most once a second; its own check every 30 s
// would let a page add gigabytes between two looks.
constexpr double MEMORY_POLL_SECONDS = 1.0;
// Where the web view starts dropping caches, then decoded images and the like, as fractions of
// the limit. Its own, a third and a half, would have a page of 700 MiB drop them every second
// under a 2 GiB limit checked that often; these keep them about where its default limit of 3 GiB
// put them.
constexpr double RELEASE_CACHES_AT = 0.5;
constexpr double RELEASE_MORE_AT = 0.75;

void route_nowhere(WebKitWebsiteDataManager* data) {
    g_autoptr(WebKitNetworkProxySettings) proxy =
        webkit_network_proxy_settings_new(NOWHERE, nullptr);
    webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                           proxy);
}

// Past the limit the web view ends the process (reported as having exceeded its memory limit),
// after one last attempt to give memory back.
WebKitMemoryPressureSettings* memory_limit() {
    WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(
        settings, page_memory_limit_mib(platform::physical_memory_bytes()));
    // The strict threshold first: the conservative one must stay below it, and the web view's own
    // strict threshold is where ours for caches goes.
    webkit_memory_pressure_settings_set_strict_threshold(settings, RELEASE_MORE_AT);
    webkit_memory_pressure_settings_set_conservative_threshold(settings, RELEASE_CACHES_AT);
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
    route_nowhere(data);
    g_autoptr(WebKitMemoryPressureSettings) memory = memory_limit();
    return WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                           "memory-pressure-settings", memory, nullptr));
}

}  // namespace kelvo::shell
