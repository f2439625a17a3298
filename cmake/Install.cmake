# The desktop install (`make install`) and its Debian package (`make package`): the executable, the
# data it ships with, the menu entry, the icons painted by the game's own art code, the AppStream
# metainfo and the man page.
include(GNUInstallDirs)

# The date of TIMBERFIT_VERSION, for the metainfo's release and the man page.
set(TIMBERFIT_RELEASE_DATE "2026-12-25")

# The icon at the hicolor theme's sizes, and the web manifest's (192, 512 and a maskable 512).
set(TIMBERFIT_ICON_SIZES 16 32 48 64 128 256 512)
set(TIMBERFIT_ICON_DIR ${CMAKE_BINARY_DIR}/app-icons)
set(TIMBERFIT_WEB_ICON_DIR ${TIMBERFIT_ICON_DIR}/web)  # what the web manifest lists
add_executable(icons tools/icons/main.cpp)
target_link_libraries(icons PRIVATE timberfit_game)
set(icon_files)
foreach(size IN LISTS TIMBERFIT_ICON_SIZES)
  list(APPEND icon_files ${TIMBERFIT_ICON_DIR}/hicolor/${size}x${size}/apps/${TIMBERFIT_APP_ID}.png)
endforeach()
list(APPEND icon_files ${TIMBERFIT_WEB_ICON_DIR}/icon-192.png ${TIMBERFIT_WEB_ICON_DIR}/icon-512.png
  ${TIMBERFIT_WEB_ICON_DIR}/icon-maskable-512.png)
add_custom_command(OUTPUT ${icon_files}
  COMMAND icons ${TIMBERFIT_ICON_DIR} ${TIMBERFIT_ICON_SIZES}
  DEPENDS icons VERBATIM COMMENT "Painting the app icons")
add_custom_target(app_icons ALL DEPENDS ${icon_files})

set(TIMBERFIT_PACKAGING_DIR ${CMAKE_BINARY_DIR}/packaging)
set(TIMBERFIT_MAN_DATA_DIR "${CMAKE_INSTALL_DATADIR}/timberfit")
configure_file(packaging/linux/app.desktop.in ${TIMBERFIT_PACKAGING_DIR}/${TIMBERFIT_APP_ID}.desktop @ONLY)
configure_file(packaging/linux/app.metainfo.xml.in ${TIMBERFIT_PACKAGING_DIR}/${TIMBERFIT_APP_ID}.metainfo.xml
  @ONLY)
configure_file(packaging/linux/timberfit.6.in ${TIMBERFIT_PACKAGING_DIR}/timberfit.6 @ONLY)
add_custom_command(OUTPUT ${TIMBERFIT_PACKAGING_DIR}/timberfit.6.gz
  COMMAND gzip -9nkf ${TIMBERFIT_PACKAGING_DIR}/timberfit.6
  DEPENDS ${TIMBERFIT_PACKAGING_DIR}/timberfit.6 VERBATIM)
add_custom_target(man_page ALL DEPENDS ${TIMBERFIT_PACKAGING_DIR}/timberfit.6.gz)

install(TARGETS timberfit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/timberfit/assets)
install(FILES ${TIMBERFIT_PACKAGING_DIR}/${TIMBERFIT_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TIMBERFIT_PACKAGING_DIR}/${TIMBERFIT_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${TIMBERFIT_PACKAGING_DIR}/timberfit.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
foreach(size IN LISTS TIMBERFIT_ICON_SIZES)
  install(FILES ${TIMBERFIT_ICON_DIR}/hicolor/${size}x${size}/apps/${TIMBERFIT_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

# The Debian package. dpkg-shlibdeps names the libraries the executable links (SDL2, SDL2_mixer,
# the C and C++ runtimes); the font is read at run time and libcurl opened at run time, so the
# one is named here and the other only recommended. No maintainer scripts: the player's data
# folder is in their home and stays when the package goes.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME timberfit)
set(CPACK_PACKAGE_VERSION ${TIMBERFIT_VERSION})
set(CPACK_PACKAGE_CONTACT "The Timberfit developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wooden block-placing puzzle game")
set(CPACK_PACKAGE_DESCRIPTION "Drag pieces from a tray onto a 10 by 10 board and clear full rows and
columns in the classic mode, or fit a level's pieces exactly into an
irregular board in the challenge mode.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcurl4")
include(CPack)
