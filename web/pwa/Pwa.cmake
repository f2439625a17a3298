# The page as an app a phone keeps: the web app manifest with the icons the game's own art code
# paints, and the service worker that keeps every file of the page for play with no network.
# Included by web/Web.cmake once the page's script exists.

# The icons: the desktop's icon tool, built for node (NODERAWFS: it writes the real files), run by
# the build, so `make web` alone paints them on a fresh machine.
set(TIMBERFIT_WEB_ICON_DIR ${CMAKE_BINARY_DIR}/app-icons/web)  # what the manifest lists
set(WEB_ICON_FILES ${TIMBERFIT_WEB_ICON_DIR}/icon-192.png ${TIMBERFIT_WEB_ICON_DIR}/icon-512.png
  ${TIMBERFIT_WEB_ICON_DIR}/icon-maskable-512.png)
add_executable(icons ${CMAKE_SOURCE_DIR}/tools/icons/main.cpp)
target_link_libraries(icons PRIVATE timberfit_game)
set_target_properties(icons PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
target_link_options(icons PRIVATE -O2 -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
find_program(NODE_EXECUTABLE node REQUIRED)
add_custom_command(OUTPUT ${WEB_ICON_FILES}
  COMMAND ${NODE_EXECUTABLE} --no-experimental-fetch $<TARGET_FILE:icons> ${CMAKE_BINARY_DIR}/app-icons
  DEPENDS icons VERBATIM COMMENT "Painting the web app's icons")
add_custom_target(web_icons ALL DEPENDS ${WEB_ICON_FILES})

# The manifest. Its colours are the walnut of the bars around the canvas (FrameRenderer's
# barColor) and the page's background, so the splash screen runs into the game.
configure_file(${CMAKE_CURRENT_LIST_DIR}/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest COPYONLY)

# The service worker: every file a visit loads (the icons are the browser's to fetch when it
# installs the app), named by their contents. A file the page comes to load must be listed here,
# or the page breaks with no network (the offline browser test says which).
set(WEB_CACHED_FILES index.html timberfit.js timberfit.wasm manifest.webmanifest)
string(REPLACE ";" "\\;" cached_list "${WEB_CACHED_FILES}")
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DPAGE_DIR=${CMAKE_BINARY_DIR} -DTEMPLATE=${CMAKE_CURRENT_LIST_DIR}/sw.js.in
          "-DFILES=${cached_list}" -P ${CMAKE_CURRENT_LIST_DIR}/StampWorker.cmake
  # The wasm is linked with the script: depending on the script is depending on both.
  DEPENDS timberfit $<TARGET_FILE:timberfit> ${CMAKE_BINARY_DIR}/index.html ${CMAKE_BINARY_DIR}/manifest.webmanifest
          ${CMAKE_CURRENT_LIST_DIR}/sw.js.in ${CMAKE_CURRENT_LIST_DIR}/StampWorker.cmake
  COMMENT "Stamping the service worker with the build's files")
add_custom_target(web_service_worker ALL DEPENDS ${CMAKE_BINARY_DIR}/sw.js)
