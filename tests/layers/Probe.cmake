# One probe of the layers' rule, run by CTest: the include must compile in the library where it is
# allowed, and fail for want of that very header in the library where it is forbidden. A header
# renamed or moved so fails the first half instead of passing the second for nothing.
#   cmake -DBUILD=folder -DHEADER=path -DALLOWED=target -DFORBIDDEN=target -P Probe.cmake
foreach(side ALLOWED FORBIDDEN)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target ${${side}}
        RESULT_VARIABLE status_${side} OUTPUT_VARIABLE output_${side} ERROR_VARIABLE output_${side})
endforeach()
if(NOT status_ALLOWED EQUAL 0)
    message(FATAL_ERROR "${HEADER} does not compile where it is allowed (${ALLOWED}):\n${output_ALLOWED}")
endif()
if(status_FORBIDDEN EQUAL 0)
    message(FATAL_ERROR "${HEADER} compiles where it is forbidden (${FORBIDDEN})")
endif()
string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${HEADER}")
if(NOT output_FORBIDDEN MATCHES "${pattern}.? No such file")
    message(FATAL_ERROR "${FORBIDDEN} fails for another reason than missing ${HEADER}:\n${output_FORBIDDEN}")
endif()
message(STATUS "${HEADER}: compiles in ${ALLOWED}, not found in ${FORBIDDEN}")
