#pragma once
// Whether the sanitizers instrument this build: tests size their heavier
// cases by it, since every step then runs many times slower.

namespace platform {

inline constexpr bool SANITIZED_BUILD =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
    __has_feature(address_sanitizer);
#else
    false;
#endif

}  // namespace platform
