# What `cmake --install` and CPack put on a computer. The programs find their data files, modules and plug-ins in the
# folder of their executable, so all of it goes into one folder, lib/tarvo, and bin/ holds links to the programs.

include(GNUInstallDirs)
set(TARVO_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/tarvo)

install(TARGETS tarvo tarvo-server QorvanBackup platform core business coreui touch grids app
        RUNTIME DESTINATION ${TARVO_INSTALL_DIR} LIBRARY DESTINATION ${TARVO_INSTALL_DIR})
install(TARGETS follow-up report-engine LIBRARY DESTINATION ${TARVO_INSTALL_DIR})
if(TARGET tarvo-browser)
    install(TARGETS tarvo-browser LIBRARY DESTINATION ${TARVO_INSTALL_DIR})
endif()

set(data_files AccM.pft SrAcc.pft Acc.pft accspro.dll Perm.dll HtmlTemplates.dll
    Arabic.lng English.lng Deutsch.lng French.lng Turkish.lng)
list(TRANSFORM data_files PREPEND ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/)
install(FILES ${data_files} DESTINATION ${TARVO_INSTALL_DIR})

# The links are relative, so that the tree can be moved as a whole (a package root, another prefix).
foreach(program tarvo tarvo-server)
    file(RELATIVE_PATH target /${CMAKE_INSTALL_BINDIR} /${TARVO_INSTALL_DIR}/${program})
    install(CODE "
        set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
        file(CREATE_LINK ${target} \"\${link}\" SYMBOLIC)
        message(STATUS \"Installing: \${link} -> ${target}\")")
endforeach()

install(FILES packaging/tarvo.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/tarvo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# `cpack -G DEB` in the build folder makes the Debian package.
set(CPACK_PACKAGE_NAME tarvo)
set(CPACK_PACKAGE_VENDOR Tarvo)
set(CPACK_PACKAGE_CONTACT "Tarvo <support@tarvo.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Touch-first field sales on MariaDB")
set(CPACK_PACKAGE_INSTALL_DIRECTORY tarvo)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION office)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries of the package itself are found there, not among the system's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
# What the libraries do not name: the display plug-ins, the fonts of the texts and of the icons, Qt's translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6positioning6-plugins, fonts-noto-core, fonts-material-design-icons-iconfont")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
# The program needs a database server, on this computer or another one (see docs/server.md).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS mariadb-server)
include(CPack)
