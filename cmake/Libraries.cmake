# The libraries the desktop and the browser builds both make: the engine, the headless backend, the
# game and the automation driver. Each build first names, as lists of regular expressions, the
# engine and app sources it leaves out (TIMBERFIT_ENGINE_LEAVE_OUT, TIMBERFIT_APP_LEAVE_OUT), and
# afterwards links its own backend and libraries to these targets.

# engine: the small 2D engine, no game rules, no backend headers.
file(GLOB_RECURSE ENGINE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/*.cpp)
list(FILTER ENGINE_SOURCES EXCLUDE REGEX "/engine/backends/")
foreach(regex IN LISTS TIMBERFIT_ENGINE_LEAVE_OUT)
  list(FILTER ENGINE_SOURCES EXCLUDE REGEX "${regex}")
endforeach()
add_library(timberfit_engine STATIC ${ENGINE_SOURCES})
target_include_directories(timberfit_engine PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_compile_definitions(timberfit_engine PUBLIC TIMBERFIT_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

file(GLOB_RECURSE HEADLESS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/backends/headless/*.cpp)
add_library(timberfit_headless STATIC ${HEADLESS_SOURCES})
target_link_libraries(timberfit_headless PUBLIC timberfit_engine)

# game: the game itself, on the engine only.
file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/game/*.cpp)
add_library(timberfit_game STATIC ${GAME_SOURCES})
target_include_directories(timberfit_game PUBLIC ${CMAKE_SOURCE_DIR}/game)
target_link_libraries(timberfit_game PUBLIC timberfit_engine)
timberfit_art_key(timberfit_game)

# app: the command line's pieces, the automation driver, the bot and the game's registrations;
# each build's entry point makes the executable.
file(GLOB_RECURSE APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/app/*.cpp)
list(FILTER APP_SOURCES EXCLUDE REGEX "/app/web/")
foreach(regex IN LISTS TIMBERFIT_APP_LEAVE_OUT)
  list(FILTER APP_SOURCES EXCLUDE REGEX "${regex}")
endforeach()
add_library(timberfit_app STATIC ${APP_SOURCES})
target_link_libraries(timberfit_app PUBLIC timberfit_game timberfit_headless)

# The game finds its data from where its executable is, so an installed tree can be moved whole;
# the source tree serves only a binary inside this build folder. The page finds its built-in
# /assets first, but the same code is compiled there.
include(GNUInstallDirs)
file(RELATIVE_PATH TIMBERFIT_DATA_FROM_BIN "${CMAKE_INSTALL_FULL_BINDIR}"
  "${CMAKE_INSTALL_FULL_DATADIR}/timberfit")
target_compile_definitions(timberfit_app PRIVATE
  TIMBERFIT_DATA_FROM_BIN="${TIMBERFIT_DATA_FROM_BIN}"
  TIMBERFIT_INSTALLED_DATA_DIR="${CMAKE_INSTALL_FULL_DATADIR}/timberfit"
  TIMBERFIT_BUILD_DIR="${CMAKE_BINARY_DIR}")
