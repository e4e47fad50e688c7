# Writes one generation of a GNOME Shell extension into OUTDIR: extension.js is
# the generation's frame with BODY in place of its marker line, metadata.json
# is METADATA with the generation's shell versions. A body that names
# @EXTENSION_INTERFACE@ gets the bus interface file INTERFACE there.
#   cmake -DBODY=body.js -DMETADATA=metadata.json.in -DGENERATION=classic|modules
#         -DOUTDIR=dir [-DINTERFACE=org.kippwerk.Extension.xml] -P assemble.cmake
cmake_minimum_required(VERSION 3.25)

foreach(required BODY METADATA GENERATION OUTDIR)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "assemble.cmake: ${required} is not set")
    endif()
endforeach()

if(GENERATION STREQUAL "classic")
    set(SHELL_VERSIONS [=[["42", "43", "44"]]=])
elseif(GENERATION STREQUAL "modules")
    set(SHELL_VERSIONS [=[["45", "46", "47", "48", "49", "50", "51"]]=])
else()
    message(FATAL_ERROR "assemble.cmake: GENERATION is classic or modules, not '${GENERATION}'")
endif()

set(marker "// @BODY@\n")
file(READ "${CMAKE_CURRENT_LIST_DIR}/frame-${GENERATION}.js" frame)
file(READ "${BODY}" body)
string(FIND "${frame}" "${marker}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "assemble.cmake: frame-${GENERATION}.js has no line '// @BODY@'")
endif()
string(REPLACE "${marker}" "${body}" script "${frame}")

set(interface_marker "@EXTENSION_INTERFACE@")
string(FIND "${script}" "${interface_marker}" at)
if(NOT at EQUAL -1)
    if(NOT DEFINED INTERFACE)
        message(FATAL_ERROR "assemble.cmake: the body names ${interface_marker}; INTERFACE is not set")
    endif()
    file(READ "${INTERFACE}" interface)
    # It stands in a template literal.
    if(interface MATCHES "[`$\\]")
        message(FATAL_ERROR "assemble.cmake: ${INTERFACE} holds a character a template literal changes")
    endif()
    string(STRIP "${interface}" interface)
    string(REPLACE "${interface_marker}" "${interface}" script "${script}")
endif()

file(MAKE_DIRECTORY "${OUTDIR}")
file(WRITE "${OUTDIR}/extension.js" "${script}")
configure_file("${METADATA}" "${OUTDIR}/metadata.json" @ONLY)
