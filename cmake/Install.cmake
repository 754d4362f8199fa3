# Installing the game (`cmake --install`) and packaging it as a .deb (`cpack`): the binary, its
# data folder, the desktop entry, icons, AppStream metainfo and a man page. The binary finds its
# data relative to itself, so the build tree and any install prefix both work.
include(GNUInstallDirs)

file(RELATIVE_PATH bl_data_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/busline)
set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/engine/asset_dir.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS BUSLINE_DATA_FROM_BIN="${bl_data_from_bin}")
# In the build tree the data folder is a link beside the binaries.
file(CREATE_LINK ${PROJECT_SOURCE_DIR}/assets ${CMAKE_BINARY_DIR}/assets SYMBOLIC)

set(BUSLINE_SCREENSHOT_URL "https://busline.example/screenshots" CACHE STRING
  "Where the AppStream metainfo's screenshots are published")
set(bl_dist ${PROJECT_SOURCE_DIR}/data)
set(bl_gen ${CMAKE_BINARY_DIR}/dist)
configure_file(${bl_dist}/busline.desktop.in ${bl_gen}/${BUSLINE_DESKTOP_ID}.desktop @ONLY)
configure_file(${bl_dist}/busline.metainfo.xml.in ${bl_gen}/${BUSLINE_DESKTOP_ID}.metainfo.xml @ONLY)

# The man page is made from the binary's own --help, so the two never disagree.
add_custom_command(OUTPUT ${bl_gen}/busline.6
  COMMAND busline --help > ${bl_gen}/busline.help
  COMMAND ${CMAKE_COMMAND} -DHELP=${bl_gen}/busline.help -DOUT=${bl_gen}/busline.6
    -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
  DEPENDS busline ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
  COMMENT "Making the man page from busline --help")
add_custom_target(busline_manpage ALL DEPENDS ${bl_gen}/busline.6)

install(TARGETS busline RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/busline
  PATTERN "*.py" EXCLUDE PATTERN "README.md" EXCLUDE)
install(FILES ${bl_gen}/${BUSLINE_DESKTOP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${bl_gen}/${BUSLINE_DESKTOP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${bl_gen}/busline.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size 16 32 48 64 128 256 512)
  install(FILES ${bl_dist}/icons/busline-${size}.png RENAME ${BUSLINE_DESKTOP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${bl_dist}/icons/busline.svg RENAME ${BUSLINE_DESKTOP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME busline)
set(CPACK_PACKAGE_VENDOR "busline developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Bus-driving game: mission levels, passengers, traffic and a garage")
set(CPACK_PACKAGE_CONTACT "busline developers <busline@users.invalid>" CACHE STRING "The package's maintainer")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Shared-library dependencies come from dpkg-shlibdeps; the font is opened at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_STRIP_FILES ON)
include(CPack)
