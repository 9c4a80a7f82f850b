# ARSENAL_SANITIZE=ON builds every target with AddressSanitizer and UndefinedBehaviorSanitizer.
# The checks stay recoverable so that the suppression files apply; scripts/sanitize.sh runs with
# halt_on_error, so whatever is not suppressed still ends the test that meets it.
option(ARSENAL_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ARSENAL_SANITIZE)
    set(_arsenal_sanitize_flags -fsanitize=address,undefined -fno-omit-frame-pointer)
    add_compile_options(${_arsenal_sanitize_flags})
    add_link_options(${_arsenal_sanitize_flags})
endif()
