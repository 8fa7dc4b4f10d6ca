# What each package holds, read by cpack for each generator it runs.  Every
# Linux package holds what `cmake --install` installs: the program, its
# manual page, the copyright file and the changelog (the component
# Unspecified).  The Debian package adds its checker's note (debian), and
# the tarball its user's note (tarball); the RPM package holds those four
# alone.
if(CPACK_GENERATOR STREQUAL "TGZ")
    # One folder, named as the tarball is, laid out as `cmake --install`
    # lays out a prefix, so that unpacking it into one installs it.
    set(CPACK_PACKAGE_FILE_NAME
        "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-linux-${CPACK_TRIANGLE_MACHINE}")
    # Both of its components, into the one tree the tarball is made of.
    list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build)
    set(CPACK_INSTALL_CMAKE_PROJECTS ${build} triangle Unspecified / ${build} triangle tarball /)
    set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
elseif(CPACK_GENERATOR STREQUAL "RPM")
    set(CPACK_RPM_COMPONENT_INSTALL OFF)
endif()
