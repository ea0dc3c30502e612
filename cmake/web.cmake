# The browser build (emcmake): the same sources as the desktop, compiled to WebAssembly for a page
# on one thread, against the libraries scripts/web-deps builds into build-web/deps. What differs
# on the web lives behind the seams: the web host, the browser's fetch for the ad configuration,
# the page's loop, the save in the browser's storage, the shipped faces in place of fontconfig;
# what the desktop does on threads of its own runs in the game loop (the answer countdown's
# hand-off, the save's writer). Without threads the page needs no SharedArrayBuffer, so any static
# host serves it: no isolation headers.
#
#   TM_WEB_DEPS     the libraries' prefix (include/, lib/)
#   TM_WEB_ASSETS   the pictures and sounds a native build drew (its assets/ folder)
#   TM_WEB_FONTS    the faces to ship and their table (faces.txt), made by scripts/web-fonts
#   TM_WEB_ICONS    the page's icons a native build drew (its web-icons/ folder)
set(TM_WEB_DEPS "${CMAKE_SOURCE_DIR}/build-web/deps" CACHE PATH "The web build's libraries")
set(TM_WEB_ASSETS "${CMAKE_SOURCE_DIR}/build/assets" CACHE PATH "The pictures and sounds of a native build")
set(TM_WEB_FONTS "${CMAKE_BINARY_DIR}/fonts" CACHE PATH "The faces the page ships")
set(TM_WEB_ICONS "${CMAKE_SOURCE_DIR}/build/web-icons" CACHE PATH "The page's icons of a native build")

# Small code: the WebAssembly is much of what a first visit downloads before the game starts.
# Optimised for size, and once more at the link across the game and its libraries (built the same
# way by scripts/web-deps), which also drops what nothing calls: against -Os alone 8 % smaller
# (2 % as brotli sends it); over the game's own code alone it would save next to nothing.
add_compile_options(-Os -flto)
add_link_options(-Os -flto)

# Libraries built with threads (by scripts/web-deps before the page ran on one thread) do not link
# into it: their stamps name no flags.
file(GLOB TM_WEB_STAMPS ${TM_WEB_DEPS}/stamps/*)
foreach(stamp ${TM_WEB_STAMPS})
  file(STRINGS ${stamp} flags REGEX "^flags: ")
  if(NOT flags)
    message(FATAL_ERROR "${TM_WEB_DEPS} holds libraries built with threads: run scripts/web-deps to build them again")
  endif()
endforeach()

# The folders' libraries link the desktop's package names; here each names the library built for
# the web, or nothing where the web has its own form (fontconfig, D-Bus, libcurl).
function(tm_web_package name)
  add_library(${name} INTERFACE IMPORTED)
  foreach(lib ${ARGN})
    target_link_libraries(${name} INTERFACE ${TM_WEB_DEPS}/lib/lib${lib}.a)
  endforeach()
endfunction()
tm_web_package(PkgConfig::SDL SDL2_ttf SDL2_image SDL2_mixer SDL2 harfbuzz freetype png16 z)
target_include_directories(PkgConfig::SDL INTERFACE ${TM_WEB_DEPS}/include ${TM_WEB_DEPS}/include/SDL2
                           ${TM_WEB_DEPS}/include/freetype2 ${TM_WEB_DEPS}/include/harfbuzz)
tm_web_package(PkgConfig::UNIBREAK unibreak)
tm_web_package(PkgConfig::SQLITE sqlite3)
tm_web_package(PkgConfig::PUGIXML pugixml)
tm_web_package(PkgConfig::FONTCONFIG)
tm_web_package(PkgConfig::GIO)
tm_web_package(PkgConfig::CURL)
tm_web_package(nlohmann_json::nlohmann_json)
tm_web_package(Threads::Threads)  # the page has none: what needs a thread runs in the loop

# The same libraries, one per folder, as the desktop builds them (the folders leave out their
# desktop-only files here: libcurl's transfer, the desktop's notices, the phone's bridge).
# The page lays the resources out at the root of its file system.
set(TM_RES_ROOT "/")
set(TM_ASSET_DIR "/assets")
include(cmake/tm_library.cmake)
foreach(folder engine host state logic services sound frame screens story script app)
  add_subdirectory(${folder})
endforeach()
tm_finish_layers(${CMAKE_BINARY_DIR}/layers.txt ${CMAKE_SOURCE_DIR}/tools/layer_check/allowed_for_now.txt)
add_library(tmgame INTERFACE)
target_link_libraries(tmgame INTERFACE tm_app)

# The page's files: the game (tmitter.js, .wasm), its data package and the page.
set(TM_WEB_OUT "${CMAKE_BINARY_DIR}" CACHE PATH "Where the page and every file it loads go")
set(WEB_OUT "${TM_WEB_OUT}")
add_executable(tmitter app/main.cpp)
target_link_libraries(tmitter PRIVATE tmgame)
set_target_properties(tmitter PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WEB_OUT})
# Memory starts small and grows as the game asks: what a phone's browser gives a page is little
# and varies. The page's own file system keeps its files outside it.
set(TM_WEB_LINK
    -sINITIAL_MEMORY=33554432 -sALLOW_MEMORY_GROWTH=1
    -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js
    "-sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,callMain,UTF8ToString,stringToNewUTF8]"
    "-sEXPORTED_FUNCTIONS=[_main,_malloc,_free]"
    -sENVIRONMENT=web -sTOTAL_STACK=1048576
    # SDL's sound in the browser calls two of emscripten's helpers from its inline JavaScript,
    # which names no dependencies (in a file: the link line would double their "$").
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-js-deps.json)
target_link_options(tmitter PRIVATE ${TM_WEB_LINK})

# What the page loads into its file system, in packs of the moment the game first reads their
# files (cmake/web_packs.py): the shipped resources (not their sources), the drawn pictures and
# synthesised sounds, and the faces.
set(TM_PYTHON /usr/bin/python3)  # Debian's, as scripts/web-fonts
file(GLOB_RECURSE WEB_RES_FILES CONFIGURE_DEPENDS res/*)
add_custom_command(OUTPUT ${WEB_OUT}/packs.json
                   COMMAND ${TM_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/web_packs.py ${WEB_OUT} ${CMAKE_SOURCE_DIR}/res
                           ${TM_WEB_ASSETS} ${TM_WEB_FONTS}
                   DEPENDS ${WEB_RES_FILES} ${TM_WEB_ASSETS}/assets.stamp ${TM_WEB_FONTS}/faces.txt
                           ${CMAKE_SOURCE_DIR}/cmake/web_packs.py
                   COMMENT "Packing the resources for the page")

foreach(page index.html save.js page.js packs.js keyboard.js manifest.webmanifest)
  configure_file(${CMAKE_SOURCE_DIR}/web/${page} ${WEB_OUT}/${page} COPYONLY)
endforeach()
set(TM_WEB_ICON_FILES "")
foreach(size 180 192 512)
  configure_file(${TM_WEB_ICONS}/icon-${size}.png ${WEB_OUT}/icons/icon-${size}.png COPYONLY)
  list(APPEND TM_WEB_ICON_FILES icons/icon-${size}.png)
endforeach()

# The page's loader (loader.js), written with the sizes of what it loads itself: the game's script
# and its WebAssembly; the packs come through web/packs.js, which the loader feeds.
set(TM_WEB_LOADS tmitter.js tmitter.wasm)
string(REPLACE ";" "," TM_WEB_LOADS_ARG "${TM_WEB_LOADS}")
add_custom_command(OUTPUT ${WEB_OUT}/loader.js
                   COMMAND ${CMAKE_COMMAND} -DOUT=${WEB_OUT} -DLOADER=${CMAKE_SOURCE_DIR}/web/loader.js
                           -DLOADS=${TM_WEB_LOADS_ARG} -P ${CMAKE_SOURCE_DIR}/cmake/web_sw.cmake
                   DEPENDS tmitter ${CMAKE_SOURCE_DIR}/web/loader.js ${CMAKE_SOURCE_DIR}/cmake/web_sw.cmake
                   COMMENT "Writing the page's loader")

# The manifest of every file the page loads (files.json, for web/packs.js), with a brotli and a
# gzip copy beside each file (cmake/web_manifest.py).
set(TM_WEB_PAGE index.html save.js page.js packs.js loader.js keyboard.js manifest.webmanifest ${TM_WEB_ICON_FILES})
set(TM_WEB_GAME tmitter.js tmitter.wasm)
string(REPLACE ";" "," TM_WEB_PAGE_ARG "${TM_WEB_PAGE}")
string(REPLACE ";" "," TM_WEB_GAME_ARG "${TM_WEB_GAME}")
list(TRANSFORM TM_WEB_PAGE PREPEND ${CMAKE_SOURCE_DIR}/web/ OUTPUT_VARIABLE TM_WEB_PAGE_SOURCES)
list(FILTER TM_WEB_PAGE_SOURCES EXCLUDE REGEX "/icons/|/loader.js")
add_custom_command(OUTPUT ${WEB_OUT}/files.json
                   COMMAND ${TM_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/web_manifest.py ${WEB_OUT}
                           page=${TM_WEB_PAGE_ARG} first=${TM_WEB_GAME_ARG}
                   DEPENDS tmitter ${WEB_OUT}/packs.json ${WEB_OUT}/loader.js ${TM_WEB_PAGE_SOURCES} ${CMAKE_SOURCE_DIR}/cmake/web_manifest.py
                   COMMENT "Writing the page's manifest and the compressed copies of its files")

# The service worker keeps every file of the manifest, under a version made of their digest.
add_custom_command(OUTPUT ${WEB_OUT}/sw.js
                   COMMAND ${CMAKE_COMMAND} -DOUT=${WEB_OUT} -DSOURCE=${CMAKE_SOURCE_DIR}/web/sw.js
                           -P ${CMAKE_SOURCE_DIR}/cmake/web_sw.cmake
                   COMMAND brotli -q 11 -f -o ${WEB_OUT}/sw.js.br ${WEB_OUT}/sw.js
                   COMMAND gzip -9 -n -f -k ${WEB_OUT}/sw.js
                   DEPENDS ${WEB_OUT}/files.json ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/cmake/web_sw.cmake
                   COMMENT "Writing the page's service worker")
# One target for the three, so that no two of their commands run at once.
add_custom_target(web_files ALL DEPENDS ${WEB_OUT}/packs.json ${WEB_OUT}/loader.js ${WEB_OUT}/files.json ${WEB_OUT}/sw.js)
