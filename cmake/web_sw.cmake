# Run at build time (cmake -P): writes the page's service worker from web/sw.js with the list of the
# files it keeps and a version named after their digest, so that any change of a file is a new
# version. The files are those of the page's manifest (files.json, itself among them) but the packs
# fetched on need, or those of -DFILES.
#   -DOUT=the page's folder  -DSOURCE=web/sw.js  [-DFILES=names,inside,OUT]
if(FILES)
  string(REPLACE "," ";" FILES "${FILES}")
else()
  file(READ "${OUT}/files.json" manifest)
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
endif()
set(digests "")
foreach(name ${FILES})
  file(SHA256 "${OUT}/${name}" sum)
  string(APPEND digests "${name}:${sum}\n")
endforeach()
string(SHA256 all "${digests}")
string(SUBSTRING "${all}" 0 16 TM_WEB_VERSION)
list(TRANSFORM FILES PREPEND "'")
list(TRANSFORM FILES APPEND "'")
list(JOIN FILES ", " TM_WEB_FILES)
configure_file("${SOURCE}" "${OUT}/sw.js" @ONLY)
