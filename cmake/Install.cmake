# What `cmake --install BUILD --prefix P` puts in place: the program, its Access reader helper,
# its desktop entry and its icons; nothing else (no libraries, headers, tools, tests or benchmarks). The program finds the
# LibreOffice runtime through the search path the office layer links into it, which an install
# keeps.
include(GNUInstallDirs)

if(TARGET arsenal)
    install(TARGETS arsenal RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
# The helper process that reads Access files, so that a damaged one cannot take the program down;
# the program looks for it in ../libexec/arsenal beside its own folder.
if(TARGET arsenal-mdbread)
    install(TARGETS arsenal-mdbread RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/arsenal)
endif()

add_subdirectory(${PROJECT_SOURCE_DIR}/packaging ${PROJECT_BINARY_DIR}/packaging)
