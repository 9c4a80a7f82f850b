# Writes the desktop entry at install time, when the prefix is known, so that its Exec and TryExec
# name the installed program by its full path: the entry then starts it whether or not the
# prefix's bin folder is on the PATH. Expects ARSENAL_DESKTOP_IN, ARSENAL_DESKTOP_OUT,
# ARSENAL_BINDIR, ARSENAL_DATADIR and ARSENAL_WM_CLASS; installs into <prefix>/<datadir>/applications.

get_filename_component(_prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
if(IS_ABSOLUTE "${ARSENAL_BINDIR}")
    set(_program "${ARSENAL_BINDIR}/arsenal")
else()
    set(_program "${_prefix}/${ARSENAL_BINDIR}/arsenal")
endif()

# A string value escapes the backslash; Exec also quotes a path with a reserved character, escapes
# ", `, $ and \ inside the quotes, and doubles every % (the entry's own field codes).
string(REPLACE "\\" "\\\\" ARSENAL_TRY_EXEC "${_program}")
set(_exec "${_program}")
if(_exec MATCHES "[] \t\"'\\\\><~|&;$*?#()`[]")
    string(REPLACE "\\" "\\\\" _exec "${_exec}")
    string(REPLACE "\"" "\\\"" _exec "${_exec}")
    string(REPLACE "`" "\\`" _exec "${_exec}")
    string(REPLACE "$" "\\$" _exec "${_exec}")
    set(_exec "\"${_exec}\"")
    string(REPLACE "\\" "\\\\" _exec "${_exec}")
endif()
string(REPLACE "%" "%%" ARSENAL_EXEC "${_exec}")

configure_file("${ARSENAL_DESKTOP_IN}" "${ARSENAL_DESKTOP_OUT}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${ARSENAL_DATADIR}/applications" TYPE FILE
     FILES "${ARSENAL_DESKTOP_OUT}")
