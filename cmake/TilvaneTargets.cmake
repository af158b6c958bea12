# Helpers shared by every folder's CMakeLists.txt.

option(TILVANE_WERROR "Treat compiler warnings as errors" OFF)
option(TILVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(TILVANE_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wdouble-promotion -Wformat=2 -Wundef -Wimplicit-fallthrough -Wmissing-declarations)

# Applies the project's warning set (and -Werror when asked) to one target.
function(tilvane_warnings target)
    target_compile_options(${target} PRIVATE ${TILVANE_WARNINGS})
    if(TILVANE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# What differs between the desktop and the browser is built from host files chosen here: a file
# Name_web.cpp stands in for Name.cpp in the web build (emscripten) and is left out of the desktop
# build; every other file is built for both. TILVANE_HOST names the host being built.
if(EMSCRIPTEN)
    set(TILVANE_HOST web)
else()
    set(TILVANE_HOST desktop)
endif()
function(tilvane_host_sources var)
    set(chosen "")
    foreach(file ${${var}})
        if(file MATCHES "_web\\.cpp$")
            if(TILVANE_HOST STREQUAL "web")
                list(APPEND chosen ${file})
            endif()
            continue()
        endif()
        string(REGEX REPLACE "\\.cpp$" "_web.cpp" web_file "${file}")
        if(TILVANE_HOST STREQUAL "web" AND EXISTS "${web_file}")
            continue()
        endif()
        list(APPEND chosen ${file})
    endforeach()
    set(${var} ${chosen} PARENT_SCOPE)
endfunction()

# One static library per folder: every .cpp of the folder (with RECURSE, of its sub-folders too).
# More folders may be given with DIRS. A library without sources yet becomes an INTERFACE library
# so dependents link anyway. The folders are recorded (TILVANE_FOLDERS, relative to the project
# root) for the layering check: a file belongs to the library that owns the deepest folder above it.
#   tilvane_folder_library(NAME name DIR dir [DIRS dirs...] [RECURSE] [DEPS targets...])
function(tilvane_folder_library)
    cmake_parse_arguments(ARG "RECURSE" "NAME;DIR" "DIRS;DEPS" ${ARGN})
    set(sources "")
    set(folders "")
    foreach(dir ${ARG_DIR} ${ARG_DIRS})
        if(ARG_RECURSE)
            file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
        else()
            file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
        endif()
        list(APPEND sources ${found})
        file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${dir}")
        if(ARG_RECURSE)
            string(APPEND rel "/**")
        endif()
        list(APPEND folders "${rel}")
    endforeach()
    tilvane_host_sources(sources)
    if(sources)
        add_library(${ARG_NAME} STATIC ${sources})
        target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
        tilvane_warnings(${ARG_NAME})
    else()
        add_library(${ARG_NAME} INTERFACE)
        target_include_directories(${ARG_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${ARG_NAME} INTERFACE ${ARG_DEPS})
    endif()
    set_property(TARGET ${ARG_NAME} PROPERTY TILVANE_FOLDERS "${folders}")
    set_property(GLOBAL APPEND PROPERTY TILVANE_LAYERED_TARGETS ${ARG_NAME})
endfunction()

# Writes build/layering.txt for tests/layering.py: one line per layered target,
#   name|folder,folder|allowed target,allowed target
# where the allowed targets are the target itself and everything it links, directly or through
# another target (CMake's link lists are the one source of truth for the layers).
function(tilvane_write_layering)
    get_property(targets GLOBAL PROPERTY TILVANE_LAYERED_TARGETS)
    set(lines "")
    foreach(t ${targets})
        set(closure "")
        set(queue ${t})
        while(queue)
            list(POP_FRONT queue current)
            if(current IN_LIST closure)
                continue()
            endif()
            list(APPEND closure ${current})
            if(TARGET ${current})
                get_target_property(type ${current} TYPE)
                get_target_property(direct ${current} INTERFACE_LINK_LIBRARIES)
                if(NOT type STREQUAL "INTERFACE_LIBRARY")
                    get_target_property(own ${current} LINK_LIBRARIES)
                    if(own)
                        list(APPEND direct ${own})
                    endif()
                endif()
                foreach(d ${direct})
                    if(d AND NOT d MATCHES "^\\$<" AND NOT d STREQUAL "direct-NOTFOUND")
                        list(APPEND queue ${d})
                    endif()
                endforeach()
            endif()
        endwhile()
        get_target_property(folders ${t} TILVANE_FOLDERS)
        string(REPLACE ";" "," folders "${folders}")
        string(REPLACE ";" "," closure "${closure}")
        string(APPEND lines "${t}|${folders}|${closure}\n")
    endforeach()
    file(WRITE "${PROJECT_BINARY_DIR}/layering.txt" "${lines}")
endfunction()

# One test binary per folder of tests/: every .cpp in tests/<folder>/, linked with GoogleTest.
#   tilvane_folder_tests(NAME name DIR dir DEPS targets...)
function(tilvane_folder_tests)
    cmake_parse_arguments(ARG "" "NAME;DIR" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(${ARG_NAME} ${sources} ${PROJECT_SOURCE_DIR}/tests/support/DummyDrivers.cpp)
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${ARG_NAME} PRIVATE
        TILVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
        TILVANE_BINARY_DIR="${PROJECT_BINARY_DIR}"
        TILVANE_RESOURCE_DIR="${PROJECT_BINARY_DIR}/resources")
    tilvane_warnings(${ARG_NAME})
    gtest_discover_tests(${ARG_NAME}
        DISCOVERY_MODE PRE_TEST
        WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()
