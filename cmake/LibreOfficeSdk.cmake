# The LibreOffice SDK: UNO headers generated at build time by cppumaker for the types listed in
# ARSENAL_UNO_TYPES (and their dependencies), and the URE libraries to link against.
# Gives the interface target arsenal_uno.

set(LIBREOFFICE_PROGRAM_DIR /usr/lib/libreoffice/program CACHE PATH "LibreOffice program folder")
set(LIBREOFFICE_SDK_DIR /usr/lib/libreoffice/sdk CACHE PATH "LibreOffice SDK folder")
set(LIBREOFFICE_INCLUDE_DIR /usr/include/libreoffice CACHE PATH "LibreOffice SDK headers")

find_program(CPPUMAKER cppumaker PATHS ${LIBREOFFICE_SDK_DIR}/bin NO_DEFAULT_PATH REQUIRED)
foreach(rdb types.rdb types/offapi.rdb)
    if(NOT EXISTS ${LIBREOFFICE_PROGRAM_DIR}/${rdb})
        message(FATAL_ERROR "LibreOffice type library ${LIBREOFFICE_PROGRAM_DIR}/${rdb} not found")
    endif()
endforeach()
foreach(lib uno_cppuhelpergcc3 uno_cppu uno_sal)
    find_library(LIBREOFFICE_${lib} ${lib} PATHS ${LIBREOFFICE_SDK_DIR}/lib NO_DEFAULT_PATH REQUIRED)
endforeach()

set(ARSENAL_UNO_TYPES
    com.sun.star.awt.XTopWindow
    com.sun.star.awt.XWindow
    com.sun.star.awt.XWindow2
    com.sun.star.beans.PropertyValue
    com.sun.star.beans.XPropertySet
    com.sun.star.bridge.UnoUrlResolver
    com.sun.star.bridge.XUnoUrlResolver
    com.sun.star.connection.NoConnectException
    com.sun.star.container.XEnumeration
    com.sun.star.container.XEnumerationAccess
    com.sun.star.container.XIndexAccess
    com.sun.star.container.XNamed
    com.sun.star.document.LockFileCorruptRequest
    com.sun.star.document.LockFileIgnoreRequest
    com.sun.star.document.LockedDocumentRequest
    com.sun.star.document.MacroExecMode
    com.sun.star.document.OwnLockOnDocumentRequest
    com.sun.star.document.UpdateDocMode
    com.sun.star.document.XActionLockable
    com.sun.star.frame.Desktop
    com.sun.star.frame.XComponentLoader
    com.sun.star.frame.XController
    com.sun.star.frame.XDesktop
    com.sun.star.frame.XFrame
    com.sun.star.frame.XFramesSupplier
    com.sun.star.frame.XModel
    com.sun.star.frame.XStorable
    com.sun.star.io.IOException
    com.sun.star.lang.DisposedException
    com.sun.star.lang.IllegalArgumentException
    com.sun.star.lang.IndexOutOfBoundsException
    com.sun.star.lang.XComponent
    com.sun.star.lang.XMultiComponentFactory
    com.sun.star.lang.XMultiServiceFactory
    com.sun.star.lang.XTypeProvider
    com.sun.star.sheet.XArrayFormulaRange
    com.sun.star.sheet.XCellRangeAddressable
    com.sun.star.sheet.XCellRangeData
    com.sun.star.sheet.XSpreadsheet
    com.sun.star.sheet.XSpreadsheetDocument
    com.sun.star.sheet.XSpreadsheetView
    com.sun.star.sheet.XSpreadsheets
    com.sun.star.table.CellContentType
    com.sun.star.table.XCell
    com.sun.star.table.XCellRange
    com.sun.star.table.XColumnRowRange
    com.sun.star.table.XTableColumns
    com.sun.star.task.ErrorCodeRequest
    com.sun.star.task.PasswordRequest
    com.sun.star.task.XInteractionAbort
    com.sun.star.task.XInteractionApprove
    com.sun.star.task.XInteractionDisapprove
    com.sun.star.task.XInteractionHandler
    com.sun.star.task.XInteractionRequest
    com.sun.star.text.XTextRange
    com.sun.star.uno.DeploymentException
    com.sun.star.uno.XAggregation
    com.sun.star.uno.XComponentContext
    com.sun.star.uno.XWeak
    com.sun.star.util.XCloseable
    com.sun.star.util.XModifiable
    com.sun.star.util.XProtectable
)

set(ARSENAL_UNO_HEADERS ${PROJECT_BINARY_DIR}/uno-headers)
list(JOIN ARSENAL_UNO_TYPES ";" _arsenal_uno_types)
add_custom_command(
    OUTPUT ${ARSENAL_UNO_HEADERS}/stamp
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ARSENAL_UNO_HEADERS}
    COMMAND ${CPPUMAKER} -Gc -O ${ARSENAL_UNO_HEADERS} "-T${_arsenal_uno_types}"
            ${LIBREOFFICE_PROGRAM_DIR}/types.rdb ${LIBREOFFICE_PROGRAM_DIR}/types/offapi.rdb
    COMMAND ${CMAKE_COMMAND} -E touch ${ARSENAL_UNO_HEADERS}/stamp
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/LibreOfficeSdk.cmake
    COMMENT "Generating UNO headers with cppumaker"
    VERBATIM)
add_custom_target(arsenal_uno_headers DEPENDS ${ARSENAL_UNO_HEADERS}/stamp)

add_library(arsenal_uno INTERFACE)
add_dependencies(arsenal_uno arsenal_uno_headers)
# The generated and SDK headers are not ours: keep their warnings out of our builds.
target_include_directories(arsenal_uno SYSTEM INTERFACE ${ARSENAL_UNO_HEADERS} ${LIBREOFFICE_INCLUDE_DIR})
target_compile_definitions(arsenal_uno INTERFACE LINUX UNX CPPU_ENV=gcc3
    ARSENAL_URE_BOOTSTRAP="file://${LIBREOFFICE_PROGRAM_DIR}/fundamentalrc"
    ARSENAL_SOFFICE="${LIBREOFFICE_PROGRAM_DIR}/soffice")
target_link_libraries(arsenal_uno INTERFACE
    ${LIBREOFFICE_uno_cppuhelpergcc3} ${LIBREOFFICE_uno_cppu} ${LIBREOFFICE_uno_sal})
target_link_options(arsenal_uno INTERFACE "LINKER:-rpath,${LIBREOFFICE_PROGRAM_DIR}")
