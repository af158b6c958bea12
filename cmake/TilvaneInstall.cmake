# `cmake --install build --prefix DIR`: the game in DIR/bin, its resources in DIR/share/tilvane
# (where the installed game looks for them, from its own location: engine/io/ResourcePath.h),
# the desktop entry in DIR/share/applications and the icon in DIR/share/icons/hicolor. The
# layout is fixed rather than taken from GNUInstallDirs: the game finds its resources by this
# very path from bin/.

install(TARGETS tilvane RUNTIME DESTINATION bin)
install(DIRECTORY ${TILVANE_RESOURCE_DIR}/ DESTINATION share/tilvane)
install(FILES ${TILVANE_ICON_DIR}/tilvane.png DESTINATION share/icons/hicolor/256x256/apps)
install(FILES ${PROJECT_SOURCE_DIR}/assets/icon/tilvane.svg DESTINATION share/icons/hicolor/scalable/apps)
# The entry starts the game by its absolute path, known only at install time (--prefix), so it
# works wherever DIR is, on the PATH or not.
install(CODE "
    set(TILVANE_DESKTOP_TEMPLATE \"${PROJECT_SOURCE_DIR}/assets/tilvane.desktop.in\")
    set(TILVANE_DESKTOP_WORK_DIR \"${PROJECT_BINARY_DIR}/install\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/TilvaneDesktopEntry.cmake\")
")
