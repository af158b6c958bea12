# Install-time script (see TilvaneInstall.cmake): writes tilvane.desktop with Exec set to the
# installed game, then installs it. The path is quoted and escaped as the desktop entry format
# asks: inside double quotes '"', '`', '$' and '\' take a backslash, '%' is doubled (it starts a
# field code), and the value as a whole escapes its backslashes once more.

set(exe "${CMAKE_INSTALL_PREFIX}/bin/tilvane")
if(exe MATCHES "[\n\r\t]")
    message(FATAL_ERROR "The install prefix holds a line break or tab; a desktop entry cannot name it")
endif()
if(exe MATCHES "^[A-Za-z0-9/._+,=@:-]+$")
    set(argument "${exe}")
else()
    string(REPLACE "\\" "\\\\" quoted "${exe}")
    string(REPLACE "\"" "\\\"" quoted "${quoted}")
    string(REPLACE "`" "\\`" quoted "${quoted}")
    string(REPLACE "$" "\\$" quoted "${quoted}")
    set(argument "\"${quoted}\"")
endif()
string(REPLACE "%" "%%" argument "${argument}")
string(REPLACE "\\" "\\\\" TILVANE_DESKTOP_EXEC "${argument}")

# One work folder per destination: installs into two places at once (a package being made while
# the tree is installed elsewhere) must not write each other's entry.
string(MD5 destination "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(work "${TILVANE_DESKTOP_WORK_DIR}/${destination}")
file(MAKE_DIRECTORY "${work}")
configure_file("${TILVANE_DESKTOP_TEMPLATE}" "${work}/tilvane.desktop" @ONLY)
file(INSTALL "${work}/tilvane.desktop" DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
file(REMOVE_RECURSE "${work}")
