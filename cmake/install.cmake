# Installing the game: `cmake --install build --prefix P` gives
#   P/games/tmitter (Debian keeps its games there), P/bin/tmitter-story
#   P/share/tmitter/res (the hand-made resources), P/share/tmitter/assets/res (those made at build time)
#   the menu entry, the icons, the AppStream metadata and the manual pages.
# The game finds its resources in ../share/tmitter beside its own folder, so the tree can be moved.
# `cpack -G DEB` (scripts/package) turns the same tree into a Debian package.
include(GNUInstallDirs)

set(TM_APP_ID com.example.tmitter)  # the menu entry's, the icon's and the metadata's name
set(TM_VERSION 1.0.0)
set(TM_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(TM_ICON_DIR ${CMAKE_BINARY_DIR}/icons)

add_custom_command(OUTPUT ${TM_ICON_DIR}/icons.stamp
                   COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                           $<TARGET_FILE:asset_gen> --icons ${TM_PACKAGING}/tmitter.svg ${TM_ICON_DIR} ${TM_APP_ID}
                   COMMAND ${CMAKE_COMMAND} -E touch ${TM_ICON_DIR}/icons.stamp
                   DEPENDS asset_gen ${TM_PACKAGING}/tmitter.svg
                   COMMENT "Drawing the desktop's icons of the game")
add_custom_target(desktop_icons ALL DEPENDS ${TM_ICON_DIR}/icons.stamp)

# The same drawing at the sizes the browser build's page names in its manifest.
set(TM_WEB_ICON_DIR ${CMAKE_BINARY_DIR}/web-icons)
add_custom_command(OUTPUT ${TM_WEB_ICON_DIR}/icons.stamp
                   COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
                           $<TARGET_FILE:asset_gen> --web-icons ${TM_PACKAGING}/tmitter.svg ${TM_WEB_ICON_DIR}
                   COMMAND ${CMAKE_COMMAND} -E touch ${TM_WEB_ICON_DIR}/icons.stamp
                   DEPENDS asset_gen ${TM_PACKAGING}/tmitter.svg
                   COMMENT "Drawing the page's icons of the game")
add_custom_target(web_icons DEPENDS ${TM_WEB_ICON_DIR}/icons.stamp)

# The manual pages and the changelog go compressed, as Debian installs them.
set(TM_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
set(TM_COMPRESSED)
foreach(source tmitter.6 tmitter-story.1 changelog)
  add_custom_command(OUTPUT ${TM_DOC_DIR}/${source}.gz
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${TM_DOC_DIR}
                     COMMAND gzip -9n -c ${TM_PACKAGING}/${source} > ${TM_DOC_DIR}/${source}.gz
                     DEPENDS ${TM_PACKAGING}/${source})
  list(APPEND TM_COMPRESSED ${TM_DOC_DIR}/${source}.gz)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${TM_COMPRESSED})

set(TM_SHARE ${CMAKE_INSTALL_DATADIR}/tmitter)
install(TARGETS tmitter RUNTIME DESTINATION games)
install(TARGETS tmitter-story RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The compilers' names (".comment") go from the installed programs, as Debian's own packages do.
find_program(TM_OBJCOPY objcopy REQUIRED)
foreach(program games/tmitter ${CMAKE_INSTALL_BINDIR}/tmitter-story)
  install(CODE "execute_process(COMMAND ${TM_OBJCOPY} --remove-section=.comment \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${program}\")")
endforeach()
# The art's and the sounds' text sources stay behind: the game reads what was made from them (the
# sounds' folder then holds nothing: they are all made).
install(DIRECTORY ${CMAKE_SOURCE_DIR}/res/ DESTINATION ${TM_SHARE}/res
        PATTERN art EXCLUDE PATTERN sound EXCLUDE)
install(DIRECTORY ${TM_ASSET_DIR}/res/ DESTINATION ${TM_SHARE}/assets/res)
install(FILES ${TM_PACKAGING}/${TM_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TM_PACKAGING}/${TM_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${TM_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor PATTERN icons.stamp EXCLUDE)
install(FILES ${TM_PACKAGING}/tmitter.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${TM_APP_ID}.svg)
# The window's own icon, read by the game from beside its resources.
install(FILES ${TM_PACKAGING}/tmitter.svg DESTINATION ${TM_SHARE}/packaging)
install(FILES ${TM_DOC_DIR}/tmitter.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${TM_DOC_DIR}/tmitter-story.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${TM_PACKAGING}/copyright ${TM_DOC_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tmitter)
# What lintian says of the package that is as meant, each with its reason.
install(FILES ${TM_PACKAGING}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tmitter)

# The Debian package: the libraries' packages come from dpkg-shlibdeps (runtime packages only),
# the font and the desktop's helpers are named here.
set(CPACK_PACKAGE_NAME tmitter)
set(CPACK_PACKAGE_VERSION ${TM_VERSION})
set(CPACK_PACKAGE_CONTACT "Tmitter developers <tmitter@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "story game on a parody social network")
# Lines of at most 80 letters, no empty one (which would read as a paragraph mark).
set(CPACK_PACKAGE_DESCRIPTION "Seven followers post to a shared timeline and talk to you in threads of their
own; you answer with prepared choices, and a careless answer sets a story on
fire.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://example.com/tmitter)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk")
# The colour emoji face draws an emoji in a player's name in colour (without it, in the CJK face's
# monochrome); graphviz serves only `tmitter-story graph`.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "graphviz")
# The programs go stripped, their debugging symbols in a package beside (tmitter-dbgsym): CPack
# takes them out of the unstripped programs itself.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_GENERATOR DEB)
include(CPack)
