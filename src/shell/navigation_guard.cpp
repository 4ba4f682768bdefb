#include "shell/navigation_guard.h"

#include <string_view>

#include "shell/page_scheme.h"

namespace kelvo::shell {

namespace {

std::string_view request_uri(WebKitURIRequest* request) {
    const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
    return uri != nullptr ? std::string_view(uri) : std::string_view();
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            auto* action = webkit_navigation_policy_decision_get_navigation_action(
                WEBKIT_NAVIGATION_POLICY_DECISION(decision));
            // Only the program's own page is ever a document in the window. A local file shown
            // as one would go to the web view's own PDF viewer, which runs the file's scripts;
            // and the page has no frames, so a frame's document (about:srcdoc, about:blank,
            // blob: or data:) would only be script running where nothing needs any.
            if (!is_own_page(request_uri(webkit_navigation_action_get_request(action)))) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            return FALSE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            webkit_policy_decision_ignore(decision);
            return TRUE;
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
            auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
            // Only the page itself loads a document: none loads into a frame, not even one of
            // the program's own pages (which is the only kind a frame navigates to above).
            if (!webkit_response_policy_decision_is_main_frame_main_resource(response) ||
                !is_own_page(request_uri(webkit_response_policy_decision_get_request(response)))) {
                webkit_policy_decision_ignore(decision);
                return TRUE;
            }
            return FALSE;
        }
        default:
            return FALSE;
    }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*,
                         gpointer) {
    return TRUE;
}

}  // namespace

void guard_navigation(WebKitWebView* view) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace kelvo::shell
