#pragma once

namespace kelvo::platform {

// Whether this build runs under AddressSanitizer or ThreadSanitizer (the test builds), whose
// runtimes need what a plain build may be denied: terabytes of address space, and reading the
// process's own maps and executable at exit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool SANITIZED = true;
#else
inline constexpr bool SANITIZED = false;
#endif

}  // namespace kelvo::platform
