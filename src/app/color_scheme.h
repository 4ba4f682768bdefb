#pragma once

#include <cstdint>

namespace kelvo {

// The desktop's colour-scheme preference as the freedesktop settings portal reports it under
// "org.freedesktop.appearance" / "color-scheme".
enum class ColorScheme : std::uint32_t { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

// Whether the toolkit should prefer its dark theme: the portal's choice where it makes one,
// else what the toolkit's own settings said before the portal was asked. Unknown values are
// treated as no preference.
constexpr bool prefer_dark_theme(std::uint32_t portal_value, bool toolkit_default) noexcept {
    switch (static_cast<ColorScheme>(portal_value)) {
        case ColorScheme::PreferDark:
            return true;
        case ColorScheme::PreferLight:
            return false;
        default:
            return toolkit_default;
    }
}

}  // namespace kelvo
