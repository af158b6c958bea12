# The Debian package: from the build tree, `cpack -G DEB` writes tilvane_<version>_amd64.deb with
# what `cmake --install` puts under /usr (TilvaneInstall.cmake), the package's copyright file and
# changelog, and dependencies worked out by dpkg-shlibdeps (dpkg-dev) from the libraries the game
# links.

set(TILVANE_PACKAGE_MAINTAINER "Tilvane developers <tilvane@example.org>" CACHE STRING
    "Maintainer field of the Debian package")

# /usr/share/doc/tilvane: the copyright file as it is, the changelog compressed the way Debian
# asks (gzip -9, no name or time stamp inside, so the package builds byte for byte the same); the
# manual page likewise, installed by every install.
set(doc_sources ${PROJECT_SOURCE_DIR}/assets/debian)
set(doc_dir ${PROJECT_BINARY_DIR}/package-doc)
configure_file(${doc_sources}/tilvane.6.in ${doc_dir}/tilvane.6 @ONLY)
file(STRINGS ${doc_sources}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^tilvane \\(${PROJECT_VERSION}\\) ")
    message(WARNING "assets/debian/changelog has no entry for ${PROJECT_VERSION} at its top: "
        "the package would describe another version")
endif()
find_program(TILVANE_GZIP gzip REQUIRED)
add_custom_command(
    OUTPUT ${doc_dir}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${doc_dir}
    COMMAND ${TILVANE_GZIP} -9 -n -c ${doc_sources}/changelog > ${doc_dir}/changelog.gz
    DEPENDS ${doc_sources}/changelog
    COMMENT "Compressing the package changelog")
add_custom_command(
    OUTPUT ${doc_dir}/tilvane.6.gz
    COMMAND ${TILVANE_GZIP} -9 -n -c ${doc_dir}/tilvane.6 > ${doc_dir}/tilvane.6.gz
    DEPENDS ${doc_dir}/tilvane.6
    COMMENT "Compressing the manual page")
add_custom_target(tilvane-package-doc ALL DEPENDS ${doc_dir}/changelog.gz ${doc_dir}/tilvane.6.gz)
install(FILES ${doc_sources}/copyright ${doc_dir}/changelog.gz DESTINATION share/doc/tilvane)
install(FILES ${doc_dir}/tilvane.6.gz DESTINATION share/man/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tilvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TILVANE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "block puzzle on a 10 x 10 board")
# The install runs with DESTDIR set and the real prefix as CMAKE_INSTALL_PREFIX, so that the
# desktop entry written at install time names /usr/bin/tilvane, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Moves the game to /usr/games and strips it (TilvanePackageStage.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/TilvanePackageStage.cmake)
set(CPACK_TILVANE_STRIP "${CMAKE_STRIP}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TILVANE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The body of the Description field, one line of the field per line; CPack puts the summary
# above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Tilvane is a single-player puzzle: drag the three blocks of the tray
onto a 10 x 10 board, fill rows and columns to clear them, and play on
until no block fits anywhere. It keeps the game in progress, the best
score and the settings from one run to the next, and has a light and a
dark theme.")

include(CPack)
