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

# One static library per folder: every .cpp of the folder (not of sub-folders).
# A folder without sources yet becomes an INTERFACE library so dependents link anyway.
#   tilvane_folder_library(NAME name DIR dir [EXCLUDE regex] [DEPS targets...])
function(tilvane_folder_library)
    cmake_parse_arguments(ARG "" "NAME;DIR;EXCLUDE;INCLUDE" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp")
    if(ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
    endif()
    if(ARG_INCLUDE)
        list(FILTER sources INCLUDE REGEX "${ARG_INCLUDE}")
    endif()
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
