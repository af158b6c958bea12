# Runs inside cpack (CPACK_PRE_BUILD_SCRIPTS), on the staged /usr tree before the .deb is made:
# what a Debian package wants and a plain `cmake --install` does not.

set(stage "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr")
if(NOT EXISTS "${stage}/bin/tilvane")
    message(FATAL_ERROR "TilvanePackageStage: no usr/bin/tilvane under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()

# A game goes to /usr/games. The resources still lie at ../share/tilvane from the program, where
# it looks for them (engine/io/ResourcePath.h); only the desktop entry needs the new path.
file(MAKE_DIRECTORY "${stage}/games")
file(RENAME "${stage}/bin/tilvane" "${stage}/games/tilvane")
file(REMOVE_RECURSE "${stage}/bin")
set(entry "${stage}/share/applications/tilvane.desktop")
file(READ "${entry}" text)
string(REPLACE "\nExec=/usr/bin/tilvane\n" "\nExec=/usr/games/tilvane\n" moved "${text}")
if(moved STREQUAL text)
    message(FATAL_ERROR "TilvanePackageStage: the desktop entry does not start /usr/bin/tilvane")
endif()
file(WRITE "${entry}" "${moved}")

# Stripped as Debian's own packages are: symbols and the compiler's notes out, the build id kept
# (a debugger finds the detached symbols by it).
execute_process(
    COMMAND "${CPACK_TILVANE_STRIP}" --remove-section=.comment --remove-section=.note --strip-unneeded
            "${stage}/games/tilvane"
    RESULT_VARIABLE stripped)
if(NOT stripped EQUAL 0)
    message(FATAL_ERROR "TilvanePackageStage: ${CPACK_TILVANE_STRIP} failed on the game")
endif()
