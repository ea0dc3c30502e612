# Run at build time (cmake -P): writes the page's service worker from web/sw.js with the list of the
# files of the page's manifest (files.json, itself among them, but not the packs fetched on need) and its version, so that any change
# of a file is a new version.
#   -DOUT=the page's folder  -DSOURCE=web/sw.js
file(READ "${OUT}/files.json" manifest)
string(JSON TM_WEB_VERSION GET "${manifest}" version)
string(JSON count LENGTH "${manifest}" files)
math(EXPR last "${count} - 1")
set(FILES files.json)
foreach(i RANGE ${last})
  string(JSON name GET "${manifest}" files ${i} name)
  string(JSON when GET "${manifest}" files ${i} when)
  if(NOT when STREQUAL "need")  # fetched when the game asks: never all at the install
    list(APPEND FILES "${name}")
  endif()
endforeach()
list(TRANSFORM FILES PREPEND "'")
list(TRANSFORM FILES APPEND "'")
list(JOIN FILES ", " TM_WEB_FILES)
configure_file("${SOURCE}" "${OUT}/sw.js" @ONLY)
