# ARSENAL_SANITIZE=ON builds every target with AddressSanitizer and UndefinedBehaviorSanitizer.
# Undefined behaviour aborts the test that meets it instead of printing a line that nobody reads.
option(ARSENAL_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ARSENAL_SANITIZE)
    set(_arsenal_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_compile_options(${_arsenal_sanitize_flags})
    add_link_options(${_arsenal_sanitize_flags})
endif()
