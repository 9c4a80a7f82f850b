# The layers' rule, kept by the build: each layer library publishes an include root that holds
# one entry, a link to its own folder, so a file sees only the folders of the layers its library
# links. `#include "data/..."` in ui/ (outside ui/db/) is not found and does not compile; nothing
# outside office/calc/ finds the UNO headers, which that library keeps private.
function(arsenal_layer target folder)
    string(REPLACE "/" "_" flat ${folder})
    set(root ${PROJECT_BINARY_DIR}/layers/${flat})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} PUBLIC ${root})
endfunction()
