# What `cmake --install` puts on the desktop: the program, its entry, its icon in the hicolor
# theme and its AppStream metainfo, checked by the desktop's own validators.
add_test(NAME DesktopInstall.ProgramEntryIconAndMetainfoPassTheValidators
         COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR}
                 -DPREFIX=${CMAKE_CURRENT_BINARY_DIR}/desktop-install
                 -P ${PROJECT_SOURCE_DIR}/scripts/check-desktop-install.cmake)
set_tests_properties(DesktopInstall.ProgramEntryIconAndMetainfoPassTheValidators PROPERTIES LABELS "layers")
