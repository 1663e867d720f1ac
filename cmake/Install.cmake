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
# Names that stored data and the bills' own columns keep, though lintian takes them for misspellings (the file says why).
install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tarvo)
install(FILES packaging/tarvo.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Whoever builds a package answers for it. As Debian's own tools do, the name and address come from DEBFULLNAME and
# DEBEMAIL, unless TARVO_MAINTAINER is given.
set(maintainer "")
if(DEFINED ENV{DEBEMAIL})
    set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
endif()
set(TARVO_MAINTAINER "${maintainer}" CACHE STRING "The maintainer of the Debian package: a name and an address in <>")

# The documents of the package: the copyright of every file that it holds, the changelog and the manual pages, the last
# two compressed as Debian wants them.
set(TARVO_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/tarvo)
install(FILES packaging/copyright DESTINATION ${TARVO_DOC_DIR})
function(install_compressed source destination)
    get_filename_component(name ${source} NAME)
    set(compressed ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
    file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
    execute_process(COMMAND gzip -9 --no-name --stdout ${source} OUTPUT_FILE ${compressed} COMMAND_ERROR_IS_FATAL ANY)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
    install(FILES ${compressed} DESTINATION ${destination})
endfunction()
foreach(page tarvo.1 tarvo-server.1)
    install_compressed(${PROJECT_SOURCE_DIR}/packaging/${page} ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
# Each entry names its own author and date; whoever builds the package does not become the author of its history.
install_compressed(${PROJECT_SOURCE_DIR}/packaging/changelog ${TARVO_DOC_DIR})
file(STRINGS packaging/changelog latest LIMIT_COUNT 1 REGEX "^tarvo \\(")
string(REGEX REPLACE "^tarvo \\(([^)]*)\\).*" "\\1" CPACK_TARVO_CHANGELOG_VERSION "${latest}")

# `cpack -G DEB` in the build folder makes the Debian package; it takes the program's version.
set(CPACK_PACKAGE_NAME tarvo)
set(CPACK_PACKAGE_VENDOR Tarvo)
set(CPACK_PACKAGE_CONTACT "${TARVO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch-first field sales on MariaDB")
set(CPACK_PACKAGE_DESCRIPTION [[
Tarvo is the program of a sales representative in the field. A delegate
logs in to a company, sees the day's clients on a list, a map or a route,
opens a visit at a client, writes bills, receipts and cheques, prints them
and runs reports. Its texts are Arabic, written from right to left, by
default; English, German, French and Turkish are the other languages.
.
Beneath the screens lie the accounting frameworks: accounts and vouchers,
paper notes, stock and costs, kept in one database for each company on a
MariaDB or MySQL server. The package also holds tarvo-server, the
application server that holds the edit locks and serves reports, tracking
and the agent map, and QorvanBackup, which backs a company up and restores
it.]])
set(CPACK_PACKAGE_INSTALL_DIRECTORY tarvo)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries of the package itself are found there, not among the system's.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
# What the libraries do not name: the display plug-ins, the fonts of the texts and of the icons, the agent map's
# script, Qt's translations.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6positioning6-plugins, fonts-noto-core, \
fonts-material-design-icons-iconfont, libjs-leaflet")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
# The program needs a database server, on this computer or another one (see docs/server.md).
set(CPACK_DEBIAN_PACKAGE_SUGGESTS mariadb-server)
# CPack would have the maintainer scripts run ldconfig for any library one folder below /usr/lib, though those of
# lib/tarvo are private and found through the run path. It has no switch for that: scripts that do nothing are what
# lintian warns of, and the libraries cannot go deeper, since the programs find everything in their own folder. Naming
# scripts of those names that do not exist keeps it from writing its own, and adds none; it warns that they are missing.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/none/postinst ${CMAKE_BINARY_DIR}/packaging/none/postrm)
# Checked when the package is made rather than here, so that a build without a maintainer works for everything else.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/CPackChecks.cmake)
include(CPack)
