# Build helpers shared by every part of the tree.

# Warnings on everywhere; -Werror when SEALPOST_WERROR is set (CI sets it).
function(sealpost_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(SEALPOST_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# A shared library with a plain C interface that exports exactly the named functions.
# A linker version script hides everything else, including template instantiations
# that -fvisibility=hidden alone would leave visible.
#   sealpost_c_library(NAME tumbler EXPORTS f g ... SOURCES a.cpp ... LINK libs...)
function(sealpost_c_library)
    cmake_parse_arguments(ARG "" "NAME" "EXPORTS;SOURCES;LINK" ${ARGN})
    set(script "${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}.map")
    list(JOIN ARG_EXPORTS "; " globals)
    file(WRITE "${script}" "{\n  global: ${globals};\n  local: *;\n};\n")
    add_library(${ARG_NAME} SHARED ${ARG_SOURCES})
    # sealpost_outside_common holds the one export macro (which the C headers include) and the
    # low-level helpers.
    target_link_libraries(${ARG_NAME} PUBLIC sealpost_outside_common PRIVATE ${ARG_LINK})
    target_link_options(${ARG_NAME} PRIVATE "LINKER:--version-script=${script}")
    if(NOT SEALPOST_SANITIZE_RUNTIME)
        # Every symbol resolved at link time; sanitizer runtimes are resolved at load time.
        target_link_options(${ARG_NAME} PRIVATE "LINKER:--no-undefined")
    endif()
    set_target_properties(${ARG_NAME} PROPERTIES LINK_DEPENDS "${script}")
    sealpost_warnings(${ARG_NAME})
    # The expected export list travels with the target so the export test can read it.
    set_property(GLOBAL APPEND PROPERTY SEALPOST_C_LIBRARIES "${ARG_NAME}")
    set_property(GLOBAL PROPERTY SEALPOST_EXPORTS_${ARG_NAME} "${ARG_EXPORTS}")
endfunction()

# What a program loads from its own folder at run time: the libraries it binds by name and
# the program text and help. A program target depends on them, so that building only that
# target (as scripts/screenshots does) gives a program that starts.
set(SEALPOST_RUNTIME_PIECES tumbler utilpack utilpack20 squeeze digestlib sealpost_data)
function(sealpost_runtime_dependencies target)
    add_dependencies(${target} ${SEALPOST_RUNTIME_PIECES})
    set_property(GLOBAL APPEND PROPERTY SEALPOST_PROGRAMS "${target}")
endfunction()
