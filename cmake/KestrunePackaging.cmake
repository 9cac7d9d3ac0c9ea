# Desktop integration files and the Debian package (`make package`, CPack's DEB generator).
# The executables install themselves (src/app, src/cli); this adds what a desktop finds them by.
include(GNUInstallDirs)

set(linux_dir ${CMAKE_SOURCE_DIR}/resources/linux)
set(generated_dir ${CMAKE_BINARY_DIR}/linux)

# SOURCE_DATE_EPOCH, when set, fixes the dates, so two builds of one tree give the same files.
string(TIMESTAMP KESTRUNE_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP KESTRUNE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${linux_dir}/org.kestrune.Kestrune.metainfo.xml
               ${generated_dir}/org.kestrune.Kestrune.metainfo.xml @ONLY)

# Debian wants man pages and the changelog compressed with gzip -9n (no name or time stamp).
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(compressed)
foreach(page kestrune.1 kestrune-cli.1)
  configure_file(${linux_dir}/man/${page} ${generated_dir}/${page} @ONLY)
  list(APPEND compressed ${page})
endforeach()
configure_file(${linux_dir}/changelog.in ${generated_dir}/changelog @ONLY)
list(APPEND compressed changelog)
set(compressed_outputs)
foreach(file ${compressed})
  add_custom_command(OUTPUT ${generated_dir}/${file}.gz
    COMMAND ${GZIP_EXECUTABLE} -9nf -k ${file}
    WORKING_DIRECTORY ${generated_dir}
    DEPENDS ${generated_dir}/${file}
    VERBATIM)
  list(APPEND compressed_outputs ${generated_dir}/${file}.gz)
endforeach()
add_custom_target(kestrune_compressed_docs ALL DEPENDS ${compressed_outputs})

install(FILES ${linux_dir}/kestrune.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated_dir}/org.kestrune.Kestrune.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${linux_dir}/kestrune-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME kestrune.xml)
foreach(size 48 128 256)
  install(FILES ${linux_dir}/icons/${size}/kestrune.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${linux_dir}/icons/kestrune.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${generated_dir}/kestrune.1.gz ${generated_dir}/kestrune-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Debian's documentation folder is named after the package, not the CMake project.
install(FILES ${linux_dir}/copyright ${generated_dir}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/kestrune)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrune)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kestrune developers")
set(CPACK_PACKAGE_CONTACT "The Kestrune developers <developers@kestrune.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client for text games played over telnet (MUDs)")
# Debian's control file wants description lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Kestrune holds game sessions in one main window; each connects to a game
server over telnet and shows its output in a terminal with 16-colour ANSI,
a VT100 subset and scrollback. Aliases, speedwalk, actions, substitutes, key
bindings and VBScript modules sit between the player and the server.
.
kestrune-cli runs the same core without a display: it replays recorded
server output, connects from a terminal, evaluates commands, re-saves session
files and runs scripts.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# "games" is for programs under /usr/games; a client for games on other hosts is a network program.
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://www.kestrune.org")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps finds every linked library; Qt loads its X11 platform plugin at run time, which
# no linker records.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# The MIDI player needs a General MIDI soundfont to make a sound; the program runs without one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fluid-soundfont-gm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
