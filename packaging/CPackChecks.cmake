# Read by cpack before it makes a package (cmake/Install.cmake).
if(NOT CPACK_PACKAGE_CONTACT)
    message(FATAL_ERROR "Name the package's maintainer: set DEBFULLNAME and DEBEMAIL, as for Debian's own tools, or "
                        "TARVO_MAINTAINER (cmake -DTARVO_MAINTAINER='Name <address>'), and configure again.")
endif()
if(NOT CPACK_TARVO_CHANGELOG_VERSION STREQUAL CPACK_PACKAGE_VERSION)
    message(FATAL_ERROR "packaging/changelog begins with version ${CPACK_TARVO_CHANGELOG_VERSION}, and the package is "
                        "${CPACK_PACKAGE_VERSION}: give the new version an entry there.")
endif()
