# The layers' rule, kept by the build: each layer library publishes an include root in which only
# its own folder is found, so a file sees only the folders of the layers its library links.
# `#include "data/..."` in ui/ is not found and does not compile; nothing outside office/calc/
# finds the UNO headers, which that library keeps private.
#
# A layer's folder may hold the folder of another layer (ui/db in ui, office/calc in office) or a
# folder that is its own alone (data/pg). The root therefore mirrors the folder entry by entry,
# each a link to the source, and leaves those out: a link to the whole folder would show them.
# The root is made anew at every configure and checked at every build, so that a file added to
# the folder or removed from it is seen without a fresh configure.

# Folders that are layers of their own, each with a root of its own.
set(ARSENAL_LAYER_FOLDERS core data office office/calc ui ui/db forms app)

# arsenal_layer(target folder [PRIVATE_FOLDERS sub...]): the include root of `folder` for
# `target` and whoever links it. The private folders (relative to `folder`) are left out of that
# root and seen through a second one that only the library and whoever links
# `<target>_internals` see.
function(arsenal_layer target folder)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "PRIVATE_FOLDERS")
    string(REPLACE "/" "_" flat ${folder})
    set(hidden)
    foreach(other ${ARSENAL_LAYER_FOLDERS})
        get_filename_component(parent ${other} DIRECTORY)
        if(parent STREQUAL folder)
            get_filename_component(name ${other} NAME)
            list(APPEND hidden ${name})
        endif()
    endforeach()
    list(APPEND hidden ${arg_PRIVATE_FOLDERS})

    set(root ${PROJECT_BINARY_DIR}/layers/${flat})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/${folder})
    file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${PROJECT_SOURCE_DIR}/${folder}
        ${PROJECT_SOURCE_DIR}/${folder}/*)
    foreach(entry ${entries})
        if(NOT entry IN_LIST hidden)
            file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${entry} ${root}/${folder}/${entry} SYMBOLIC)
        endif()
    endforeach()
    target_include_directories(${target} PUBLIC ${root})

    if(arg_PRIVATE_FOLDERS)
        set(internal ${PROJECT_BINARY_DIR}/layers/${flat}_internals)
        get_filename_component(parent ${internal}/${folder} DIRECTORY)
        file(MAKE_DIRECTORY ${parent})
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${internal}/${folder} SYMBOLIC)
        add_library(${target}_internals INTERFACE)
        target_include_directories(${target}_internals INTERFACE ${internal})
        target_link_libraries(${target} PRIVATE ${target}_internals)
    endif()
endfunction()
