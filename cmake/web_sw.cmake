# Run at build time (cmake -P): writes the page's service worker from web/sw.js with the list of the
# build's files and a version named after their digest, so that any change of a file is a new version.
#   -DOUT=the page's folder  -DSOURCE=web/sw.js  -DFILES=names,inside,OUT
string(REPLACE "," ";" FILES "${FILES}")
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
