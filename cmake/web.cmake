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

# What the page loads into its file system: the shipped resources (not their sources), the drawn
# pictures and synthesised sounds, and the faces.
set(WEB_PACKAGE "${WEB_OUT}/tmitter.data")
file(GLOB_RECURSE WEB_RES_FILES CONFIGURE_DEPENDS res/*)
set(TM_WEB_FILE_PACKAGER python3 "${EMSCRIPTEN_ROOT_PATH}/tools/file_packager.py")
add_custom_command(OUTPUT ${WEB_PACKAGE} ${WEB_OUT}/tmitter-data.js
                   COMMAND ${TM_WEB_FILE_PACKAGER} ${WEB_PACKAGE} --js-output=${WEB_OUT}/tmitter-data.js --no-node
                           --preload ${CMAKE_SOURCE_DIR}/res@/res ${TM_WEB_ASSETS}@/assets ${TM_WEB_FONTS}@/fonts
                           --exclude "*/res/art/*" "*.txt" "*.md" "*.stamp"
                   DEPENDS ${WEB_RES_FILES} ${TM_WEB_ASSETS}/assets.stamp ${TM_WEB_FONTS}/faces.txt
                   COMMENT "Packing the resources for the page")
add_custom_target(web_data ALL DEPENDS ${WEB_PACKAGE})

foreach(page index.html page.js keyboard.js manifest.webmanifest)
  configure_file(${CMAKE_SOURCE_DIR}/web/${page} ${WEB_OUT}/${page} COPYONLY)
endforeach()
set(TM_WEB_ICON_FILES "")
foreach(size 180 192 512)
  configure_file(${TM_WEB_ICONS}/icon-${size}.png ${WEB_OUT}/icons/icon-${size}.png COPYONLY)
  list(APPEND TM_WEB_ICON_FILES icons/icon-${size}.png)
endforeach()

# The service worker keeps every file the page loads, under a version made of their digest.
set(TM_WEB_CACHED index.html page.js keyboard.js manifest.webmanifest tmitter.js tmitter.wasm
    tmitter-data.js tmitter.data ${TM_WEB_ICON_FILES})
string(REPLACE ";" "," TM_WEB_CACHED_ARG "${TM_WEB_CACHED}")  # one argument on the command line
add_custom_command(OUTPUT ${WEB_OUT}/sw.js
                   COMMAND ${CMAKE_COMMAND} -DOUT=${WEB_OUT} -DSOURCE=${CMAKE_SOURCE_DIR}/web/sw.js
                           -DFILES=${TM_WEB_CACHED_ARG} -P ${CMAKE_SOURCE_DIR}/cmake/web_sw.cmake
                   DEPENDS tmitter ${WEB_PACKAGE} ${CMAKE_SOURCE_DIR}/web/sw.js ${CMAKE_SOURCE_DIR}/cmake/web_sw.cmake
                           ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/page.js ${CMAKE_SOURCE_DIR}/web/keyboard.js
                           ${CMAKE_SOURCE_DIR}/web/manifest.webmanifest
                   COMMENT "Writing the page's service worker")
add_custom_target(web_sw ALL DEPENDS ${WEB_OUT}/sw.js)

