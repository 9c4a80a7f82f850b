# ARSENAL_SANITIZE=ON builds every target with AddressSanitizer and UndefinedBehaviorSanitizer.
# The checks stay recoverable so that the suppression files apply; scripts/sanitize.sh runs with
# halt_on_error, so whatever is not suppressed still ends the test that meets it.
option(ARSENAL_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ARSENAL_SANITIZE)
    set(_arsenal_sanitize_flags -fsanitize=address,undefined -fno-omit-frame-pointer)
    add_compile_options(${_arsenal_sanitize_flags})
    add_link_options(${_arsenal_sanitize_flags})
    # GCC's flow analysis is thrown off by the sanitizers' instrumentation and reports variables
    # of the standard library's own code (std::regex, std::function) as maybe uninitialised; the
    # plain build keeps the warning.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
endif()
