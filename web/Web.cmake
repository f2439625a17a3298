# The browser build (emcmake cmake): the same engine, game and automation driver as the desktop's,
# with the web backend instead of SDL, and the page around them. Made by `make web`.

# -O2: -Os paints the art about three times slower for a little less code.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g -DNDEBUG")
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE Release)
endif()
# Without an exceptions flag emscripten silently turns exceptions off, and the game catches them.
# The browser's own exceptions (Chromium 95, Firefox 100, Safari 15.2 and on), not emscripten's
# JavaScript ones, which wrap every call that may throw: a smaller wasm and script.
add_compile_options(-fwasm-exceptions)
add_link_options(-fwasm-exceptions)
# What every browser with those exceptions has (Safari 15 and on) and emscripten leaves off: a float
# turned to an int in one instruction, not a test of its range and a branch around the conversion;
# memory copied and filled by the browser's own loops.
add_compile_options(-mnontrapping-fptoint -mbulk-memory -msign-ext)
add_link_options(-mnontrapping-fptoint -mbulk-memory -msign-ext)
# dynamic_cast keeps RTTI on, but libc++'s std::function, shared_ptr and std::any need it only for
# target_type(), get_deleter() and any::type(), which nothing calls: without them the type names of
# every lambda held in a std::function (56 KB, mostly the automation's) leave the wasm. Every file
# of the page, the tests' too, is built so (the ABI is libc++'s header-only one: the shared_ptr
# control block declares get_deleter whether or not, so the prebuilt libc++ agrees).
add_compile_options(-D_LIBCPP_NO_RTTI)
# Link-time optimisation drops what the page never calls and inlines across the files.
add_compile_options(-flto)
add_link_options(-flto)

# Only the header-only libraries the game uses are taken from the system (never its other
# headers, which are glibc's): through a folder of links of their own.
set(WEB_SYSTEM_HEADERS ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${WEB_SYSTEM_HEADERS})
foreach(dir nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run scripts/install-deps")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${WEB_SYSTEM_HEADERS}/${dir} SYMBOLIC)
endforeach()
# xxHash, header-only (XXH_INLINE_ALL).
if(NOT EXISTS /usr/include/xxhash.h)
  message(FATAL_ERROR "/usr/include/xxhash.h is missing: run scripts/install-deps")
endif()
file(CREATE_LINK /usr/include/xxhash.h ${WEB_SYSTEM_HEADERS}/xxhash.h SYMBOLIC)

# The engine, the headless backend, the game and the automation driver, as the desktop's
# (cmake/Libraries.cmake), without the desktop's libpng decoder (the page decodes with the
# browser's, backends/web/WebImageDecoder.cpp) nor its entry points.
set(TIMBERFIT_ENGINE_LEAVE_OUT "/engine/ImageDecoderPng\\.cpp$")
set(TIMBERFIT_APP_LEAVE_OUT "/app/(main|Windowed|LineReader)\\.cpp$")
include(${CMAKE_SOURCE_DIR}/cmake/Libraries.cmake)
target_include_directories(timberfit_engine SYSTEM PUBLIC ${WEB_SYSTEM_HEADERS})
# stb's implementations, once (Debian ships them only compiled, for the desktop).
set_source_files_properties(engine/Compat.cpp engine/StbImageWrite.cpp PROPERTIES COMPILE_DEFINITIONS TIMBERFIT_STB_IMPLEMENTATION
  COMPILE_OPTIONS "-Wno-unused-function;-Wno-missing-field-initializers;-Wno-sign-compare;-Wno-unused-but-set-variable")

file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS engine/backends/web/*.cpp)
add_library(timberfit_web STATIC ${WEB_SOURCES})
target_link_libraries(timberfit_web PUBLIC timberfit_engine timberfit_headless)

# What paints and what runs in every frame stays -O2 (-Os paints the art three times slower); the
# code run once or on a tap (the automation driver, the dialogs, the stores, the services, the
# scenes' making, the page's glue to the browser) is built for size, most of the page's download.
set(WEB_HOT_CODE "/engine/render/(Rasterizer|SoftwareRenderer|FrameRenderer)\\.cpp$|/engine/backends/web/(WebGl|Canvas)Renderer\\.cpp$|/engine/(Compat|TextRaster|Engine|Node|Tweens?|Audio)\\.cpp$|/game/art/")
# Of the art, Art.cpp only chooses what to paint and when: each painter then keeps its own code
# rather than a copy inlined into the family that calls it.
set(WEB_COLD_ART "/game/art/Art\\.cpp$")
foreach(source ${ENGINE_SOURCES} ${GAME_SOURCES} ${APP_SOURCES} ${WEB_SOURCES} ${HEADLESS_SOURCES} app/web/WebMain.cpp)
  if(source MATCHES "${WEB_COLD_ART}" OR NOT source MATCHES "${WEB_HOT_CODE}")
    set_property(SOURCE ${source} APPEND PROPERTY COMPILE_OPTIONS -Oz)
  endif()
endforeach()

# The fonts: the printable ASCII subset of the desktop's faces (every text the game shows is ASCII;
# Latin-1 beside it adds 8 KB to the gzipped download), made from Debian's fonts-dejavu-core. The
# layout tables stb_truetype never reads are dropped: MATH alone kept a kilobyte of glyphs no text
# uses (the glyphs, metrics and kerning stb_truetype reads are the same).
set(WEB_FONTS ${CMAKE_BINARY_DIR}/fonts)
set(WEB_FONT_FILES)
foreach(face DejaVuSans DejaVuSans-Bold)
  set(source /usr/share/fonts/truetype/dejavu/${face}.ttf)
  add_custom_command(OUTPUT ${WEB_FONTS}/${face}.ttf
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_FONTS}
    COMMAND /usr/bin/python3 -m fontTools.subset ${source} --unicodes=U+0020-007E
            --layout-features=kern --no-hinting --drop-tables+=FFTM,MATH,GSUB,GDEF --output-file=${WEB_FONTS}/${face}.ttf
    DEPENDS ${source}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    COMMENT "Subsetting ${face} for the page")
  list(APPEND WEB_FONT_FILES ${WEB_FONTS}/${face}.ttf)
endforeach()
add_custom_target(timberfit_fonts DEPENDS ${WEB_FONT_FILES})

file(GLOB_RECURSE WEB_ASSETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*)
add_executable(timberfit app/web/WebMain.cpp)
target_link_libraries(timberfit PRIVATE timberfit_app timberfit_web)
add_dependencies(timberfit timberfit_fonts)
set_target_properties(timberfit PROPERTIES SUFFIX ".js" LINK_DEPENDS "${WEB_FONT_FILES};${WEB_ASSETS};${CMAKE_SOURCE_DIR}/web/fs-names.js")
# The closure compiler makes the script a third smaller; emscripten finds it through
# EM_CLOSURE_COMPILER. The version emscripten 3.1.6 was made with is in package.json (npm ci).
set(WEB_CLOSURE_COMPILER ${CMAKE_SOURCE_DIR}/node_modules/.bin/google-closure-compiler)
if(EXISTS ${WEB_CLOSURE_COMPILER})
  target_link_options(timberfit PRIVATE "SHELL:--closure 1" "SHELL:--post-js ${CMAKE_SOURCE_DIR}/web/fs-names.js")
  set_property(TARGET timberfit PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env EM_CLOSURE_COMPILER=${WEB_CLOSURE_COMPILER}")
else()
  message(WARNING "${WEB_CLOSURE_COMPILER} is missing (scripts/install-deps runs npm ci): the page's script is not minified")
endif()
# Linked for size: binaryen's size passes and the glue's dead code removed with the wasm's (-O2
# leaves both). Each file keeps the level it was compiled at, which link-time optimisation honours:
# the painting and the frames measured no slower.
target_link_options(timberfit PRIVATE
  -Oz
  # binaryen's passes again until they stop shrinking the wasm: 2 KB of the gzipped download for
  # seconds of the link.
  -sBINARYEN_EXTRA_PASSES=--converge
  -sENVIRONMENT=web
  # WebGL2 alone: where only WebGL1 is, the software rasteriser draws instead.
  -sUSE_WEBGL2=1
  -sMIN_WEBGL_VERSION=2
  -sMAX_WEBGL_VERSION=2
  # The renderer draws with WebGL2's core alone and never asks glGetError: the glue neither enables
  # every extension on the context nor keeps errors of its own (0.4 KB of the gzipped script).
  -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
  -sGL_SUPPORT_SIMPLE_ENABLE_EXTENSIONS=0
  -sGL_TRACK_ERRORS=0
  # Every browser with WebGL2 and the browser's exceptions has TextDecoder.
  -sTEXTDECODER=2
  # What index.html hands the glue; the glue then looks for nothing else on Module.
  "-sINCOMING_MODULE_JS_API=['canvas','instantiateWasm','print','printErr','onAbort','preRun']"
  # The heap starts small and grows as the game needs it, in steps of 4 MB rather than a fifth
  # of what it has (a phone's memory is the player's, and the page never gives it back).
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=16777216
  -sMEMORY_GROWTH_LINEAR_STEP=4194304
  # The small allocator: the game allocates little per frame, and dlmalloc is 6 KB of code.
  -sMALLOC=emmalloc
  -lidbfs.js
  "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','stringToUTF8','lengthBytesUTF8','FS']"
  "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/assets@/assets"
  "SHELL:--embed-file ${WEB_FONTS}@/fonts")

# The page itself, beside the script.
set(WEB_PAGE_FILES index.html)
foreach(file ${WEB_PAGE_FILES})
  configure_file(${CMAKE_SOURCE_DIR}/web/${file} ${CMAKE_BINARY_DIR}/${file} COPYONLY)
endforeach()

# The manifest, the icons and the service worker: web/pwa.
include(${CMAKE_SOURCE_DIR}/web/pwa/Pwa.cmake)

# No wasm SIMD: it would shut out the phones whose browsers stop before it (Safari before 16.4) and
# add 5 KB to the download, for a gain only where WebGL2 is missing and our rasteriser draws.

# The engine's and the game's unit tests compiled to wasm, to run under node (tests/CMakeLists.txt
# says how): a build of their own, as they take longer to compile than the page.
option(TIMBERFIT_WASM_TESTS "Build the unit tests as wasm for node" OFF)
if(TIMBERFIT_WASM_TESTS)
  enable_testing()
  add_subdirectory(tests)
endif()
