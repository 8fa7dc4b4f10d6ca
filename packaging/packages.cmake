# What is installed, and the packages made of it: included by the top
# CMakeLists.txt, once the program's target is there, so that every path
# here is the top of the source tree's.  `cpack -G DEB` in a Linux build
# tree makes a Debian package, `cpack` in the Windows one a zip.

# What a package says of itself.
set(CPACK_PACKAGE_NAME triangle)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "draw a centred triangle of asterisks")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "triangle asks for a height, reads one integer from standard input and\n"
    "draws a centred triangle of asterisks that many rows high, each row\n"
    "flushed as soon as it is complete. When it draws at a terminal it then\n"
    "waits for a key, as the PAUSE of a console's command processor does, and\n"
    "gives the terminal back as it found it.")

if(WIN32)
    # A zip, as a Windows user downloads a program: triangle.exe, with a
    # note for its user and the copyright file beside it, their lines ended
    # in "\r\n".  `cpack` in the build tree makes triangle-<version>-win32.zip.
    install(TARGETS triangle RUNTIME DESTINATION .)
    foreach(text packaging/windows/README.txt.in:README.txt packaging/copyright:copyright.txt)
        string(REPLACE ":" ";" names "${text}")
        list(GET names 0 from)
        list(GET names 1 to)
        file(READ ${from} content)
        string(CONFIGURE "${content}" content @ONLY)
        string(REPLACE "\n" "\r\n" content "${content}")
        file(WRITE ${PROJECT_BINARY_DIR}/packaging/${to} "${content}")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${from})
        install(FILES ${PROJECT_BINARY_DIR}/packaging/${to} DESTINATION .)
    endforeach()
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME win32)
else()
    # `cpack -G DEB` in the build tree makes a Debian package of what is
    # installed.
    include(GNUInstallDirs)
    install(TARGETS triangle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

    set(CPACK_PACKAGE_CONTACT "triangle developers <triangle@example.org>"
        CACHE STRING "Maintainer of the Debian package, and the changelog's author")

    # The manual page and the changelog are installed compressed, as Debian
    # wants them, wherever there is a gzip to do it.
    configure_file(packaging/changelog.in packaging/changelog @ONLY)
    find_program(TRIANGLE_GZIP gzip)
    if(TRIANGLE_GZIP)
        add_custom_command(OUTPUT triangle.1.gz changelog.gz
            COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/triangle.1 triangle.1
            COMMAND ${CMAKE_COMMAND} -E copy packaging/changelog changelog
            COMMAND ${TRIANGLE_GZIP} -9nf triangle.1 changelog
            DEPENDS docs/triangle.1 ${PROJECT_BINARY_DIR}/packaging/changelog
            COMMENT "Compressing the manual page and the changelog")
        add_custom_target(compressed_docs ALL DEPENDS triangle.1.gz changelog.gz)
        set(manual_page ${PROJECT_BINARY_DIR}/triangle.1.gz)
        set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
    else()
        set(manual_page docs/triangle.1)
        set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
    endif()
    install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${changelog} packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
    # The architecture the program is built for, in Debian's words: the
    # machine's own, unless a cross build names another.
    if(CMAKE_CROSSCOMPILING)
        set(debian_architectures i686 i386 aarch64 arm64 armv7l armhf)
        list(FIND debian_architectures ${CMAKE_SYSTEM_PROCESSOR} at)
        if(at LESS 0)
            message(FATAL_ERROR "No Debian architecture is known for ${CMAKE_SYSTEM_PROCESSOR}")
        endif()
        math(EXPR at "${at} + 1")
        list(GET debian_architectures ${at} CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    endif()
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    # The dependencies the binary really has, as dpkg-shlibdeps finds them:
    # none at all when it is linked statically.
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    if(TRIANGLE_STATIC)
        # Debian's checker takes a static program for an error unless told why;
        # the reason is in the file.  Only the package carries it.
        if(TRIANGLE_HAVE_STATIC_PIE)
            set(static_tag shared-library-lacks-prerequisites)
        else()
            set(static_tag statically-linked-binary)
        endif()
        configure_file(packaging/lintian-overrides.in packaging/lintian-overrides @ONLY)
        install(FILES ${PROJECT_BINARY_DIR}/packaging/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME triangle
            COMPONENT debian EXCLUDE_FROM_ALL)
        set(CPACK_COMPONENTS_ALL Unspecified debian)
        set(CPACK_DEB_COMPONENT_INSTALL ON)
        set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    endif()
endif()
include(CPack)
