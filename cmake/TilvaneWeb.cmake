# The browser build (emcmake cmake ... -DTILVANE_WEB_PREFIX=<prefix>): the libraries are static
# builds for emscripten in the prefix (tools/web-build.sh makes them once, into a cache), described
# by its share/tilvane-web.cmake. They are given the desktop's target names, so every folder's
# CMakeLists.txt links the same names on both hosts; fontconfig and libcurl have no web build
# (the host layer has no use for them there) and are empty.

set(TILVANE_WEB_PREFIX "" CACHE PATH "Prefix of the libraries built for the web (tools/web-build.sh)")
if(NOT EXISTS "${TILVANE_WEB_PREFIX}/share/tilvane-web.cmake")
    message(FATAL_ERROR "TILVANE_WEB_PREFIX='${TILVANE_WEB_PREFIX}' holds no share/tilvane-web.cmake: "
        "build the web libraries first (tools/web-build.sh)")
endif()
include("${TILVANE_WEB_PREFIX}/share/tilvane-web.cmake")

function(tilvane_web_alias name)
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    if(ARGN)
        set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${ARGN})
    endif()
endfunction()
tilvane_web_alias(PkgConfig::SDL2 TilvaneWeb::SDL2_all)
tilvane_web_alias(PkgConfig::SQLITE3 TilvaneWeb::SQLite3)
tilvane_web_alias(PkgConfig::TINYXML2 TilvaneWeb::TinyXML2)
tilvane_web_alias(PkgConfig::FONTCONFIG)
tilvane_web_alias(PkgConfig::CURL)
tilvane_web_alias(Threads::Threads) # no threads in the browser build
set(TILVANE_RAPIDJSON_INCLUDE "${TILVANE_WEB_RAPIDJSON_INCLUDE}")
if(NOT TILVANE_RAPIDJSON_INCLUDE)
    set(TILVANE_RAPIDJSON_INCLUDE "${TILVANE_WEB_PREFIX}/include")
endif()

# Size before speed: every byte of the wasm is fetched before the menu can draw, and a frame of
# this game is far from the browser's budget.
foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELEASE "-Oz -DNDEBUG")
endforeach()

# Emscripten's clang warns of what GCC, the desktop's compiler, accepts (a float widened where a
# double is wanted, RapidJSON's comparisons under C++20's reversed operators): told, not fatal.
add_compile_options(-Wno-error=double-promotion -Wno-ambiguous-reversed-operator)

# The game's own code may throw and catch, as on the desktop (a failing reply handler, a missing
# locale): the browser's own exceptions keep that at little cost.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)

# How the page runs the game (CONTRACT.md of the web build, WEBPORT.md): tilvane.js + tilvane.wasm
# with a global Module, which the page defines first; the file system for the resource package and
# the saves on IndexedDB; memory that grows; the functions the page and the fetch replies call.
file(WRITE "${PROJECT_BINARY_DIR}/tilvane-web-link.rsp"
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=$autoResumeAudioContext,$dynCall\n")
set(TILVANE_WEB_LINK_OPTIONS
    -sALLOW_MEMORY_GROWTH=1
    -sFORCE_FILESYSTEM=1
    -lidbfs.js
    -sENVIRONMENT=web
    -sEXIT_RUNTIME=0
    # SDL2's audio resumes the browser's audio context through emscripten's own helpers, named
    # with a '$' that no shell may see: handed over in a response file.
    "@${PROJECT_BINARY_DIR}/tilvane-web-link.rsp"
    "-sEXPORTED_FUNCTIONS=_main,_malloc,_free"
    "-sEXPORTED_RUNTIME_METHODS=FS")
