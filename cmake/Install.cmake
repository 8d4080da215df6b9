# Install rules: `cmake --install build --prefix P` puts the program folder in P/lib/quobel
# (quobel and its windows module, the readers qbkview and QbkView.exe, Branding/, the
# manuals), links to the two programs in P/bin, and the desktop files, MIME types, icons,
# man pages and AppStream data in P/share. An installed quobel finds everything beside itself, as one run from the build
# folder does, and leaves the desktop files of the user's home alone (see DesktopEntry.h).
set(QUOBEL_PROGRAM_FOLDER lib/quobel)
install(TARGETS quobel RUNTIME DESTINATION ${QUOBEL_PROGRAM_FOLDER})
if(TARGET quobel_windows)
  install(TARGETS quobel_windows LIBRARY DESTINATION ${QUOBEL_PROGRAM_FOLDER})
endif()
if(TARGET qbkview)
  install(TARGETS qbkview RUNTIME DESTINATION ${QUOBEL_PROGRAM_FOLDER})
endif()
if(TARGET windows_reader)
  # A Windows program: data here, copied in front of stand-alone outputs.
  install(FILES ${QUOBEL_WINDOWS_READER_EXE} DESTINATION ${QUOBEL_PROGRAM_FOLDER})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/src/resources/Branding/qmark.gif
        DESTINATION ${QUOBEL_PROGRAM_FOLDER}/Branding)
if(QUOBEL_HELP)
  install(FILES ${QUOBEL_HELP_BOOKS} DESTINATION ${QUOBEL_PROGRAM_FOLDER})
endif()

# P/bin/quobel and P/bin/qbkview: relative links into the program folder.
set(links quobel)
if(TARGET qbkview)
  list(APPEND links qbkview)
endif()
foreach(program ${links})
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(CREATE_LINK ../${QUOBEL_PROGRAM_FOLDER}/${program} \"\${bin}/${program}\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/${program} -> ../${QUOBEL_PROGRAM_FOLDER}/${program}\")")
endforeach()

set(packaging ${CMAKE_SOURCE_DIR}/packaging)
install(FILES ${packaging}/quobel.desktop DESTINATION share/applications)
if(TARGET qbkview)
  install(FILES ${packaging}/qbkview.desktop DESTINATION share/applications)
endif()
install(FILES ${packaging}/quobel-mime.xml DESTINATION share/mime/packages RENAME quobel.xml)
install(FILES ${packaging}/io.github.quobel.Quobel.metainfo.xml DESTINATION share/metainfo)
install(FILES ${packaging}/quobel.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${packaging}/icons/${size}x${size}/quobel.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
# Man pages compressed, as Debian wants them.
foreach(page quobel.1 qbkview.1)
  set(gz ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9 -n -c ${packaging}/${page} > ${gz}
    DEPENDS ${packaging}/${page} VERBATIM)
  list(APPEND QUOBEL_MAN_PAGES ${gz})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${QUOBEL_MAN_PAGES})
install(FILES ${QUOBEL_MAN_PAGES} DESTINATION share/man/man1)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/doc/quobel RENAME copyright)
