# What is installed, and the packages made of it: included by the top
# CMakeLists.txt, once the program's target is there, so that every path
# here is the top of the source tree's.  In a Linux build tree `cpack -G
# DEB` makes a Debian package, `cpack -G RPM` an RPM package and `cpack -G
# TGZ` a tarball of the program to unpack anywhere; `cpack` in the Windows
# one makes a zip.  What each holds is packaging/generators.cmake's to say.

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
    include(GNUInstallDirs)
    install(TARGETS triangle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

    set(CPACK_PACKAGE_CONTACT "triangle developers <triangle@example.org>"
        CACHE STRING "Maintainer of the Debian package, and the changelog's author")

    # The manual page and the changelog, with the project's version, are
    # installed compressed, as Debian wants them, wherever there is a gzip
    # to do it.  (The page's date is its own, in its source, so that every
    # build of it is the same.)
    configure_file(docs/triangle.1.in packaging/triangle.1 @ONLY)
    configure_file(packaging/changelog.in packaging/changelog @ONLY)
    find_program(TRIANGLE_GZIP gzip)
    if(TRIANGLE_GZIP)
        add_custom_command(OUTPUT triangle.1.gz changelog.gz
            COMMAND ${CMAKE_COMMAND} -E copy packaging/triangle.1 packaging/changelog .
            COMMAND ${TRIANGLE_GZIP} -9nf triangle.1 changelog
            DEPENDS ${PROJECT_BINARY_DIR}/packaging/triangle.1
                ${PROJECT_BINARY_DIR}/packaging/changelog
            COMMENT "Compressing the manual page and the changelog")
        add_custom_target(compressed_docs ALL DEPENDS triangle.1.gz changelog.gz)
        set(manual_page ${PROJECT_BINARY_DIR}/triangle.1.gz)
        set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
    else()
        set(manual_page ${PROJECT_BINARY_DIR}/packaging/triangle.1)
        set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog)
    endif()
    install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${changelog} packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

    # The machine the program is built for, in each package's words: its
    # processor as CMake has it, Debian's architecture, RPM's, and the
    # kernel's (`uname -m`), which names the tarball.
    set(machines
        x86_64 amd64 x86_64 x86_64
        i686 i386 i686 i686
        aarch64 arm64 aarch64 aarch64
        armv7l armhf armv7hl armv7l)
    list(FIND machines ${CMAKE_SYSTEM_PROCESSOR} at)
    math(EXPR column "${at} % 4")
    if(at GREATER_EQUAL 0 AND column EQUAL 0)
        math(EXPR debian "${at} + 1")
        math(EXPR rpm "${at} + 2")
        math(EXPR kernel "${at} + 3")
        list(GET machines ${debian} debian_architecture)
        list(GET machines ${rpm} rpm_architecture)
        list(GET machines ${kernel} machine)
    elseif(CMAKE_CROSSCOMPILING)
        message(FATAL_ERROR "No package architecture is known for ${CMAKE_SYSTEM_PROCESSOR}")
    else()
        set(machine ${CMAKE_SYSTEM_PROCESSOR})
    endif()

    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
    # The machine's own, as dpkg says it, unless a cross build names another.
    if(CMAKE_CROSSCOMPILING)
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${debian_architecture})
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

    # The RPM package: from the same build, so the same program, with the
    # package's own changelog and what rpm -qi shows.
    if(rpm_architecture)
        set(CPACK_RPM_PACKAGE_ARCHITECTURE ${rpm_architecture})
    endif()
    set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
    set(CPACK_RPM_PACKAGE_RELEASE 1)
    # RPM's summaries start with a capital, Debian's do not.
    set(CPACK_RPM_PACKAGE_SUMMARY "Draw a centred triangle of asterisks")
    set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
    set(CPACK_RPM_PACKAGE_VENDOR "the triangle developers")
    set(CPACK_RPM_PACKAGE_LICENSE "LicenseRef-none")
    set(CPACK_RPM_PACKAGE_GROUP "Amusements/Graphics")
    configure_file(packaging/rpm-changelog.in packaging/rpm-changelog @ONLY)
    set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/packaging/rpm-changelog)
    # The folders of the manual pages are the system's own, not the package's.
    set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
        /usr/${CMAKE_INSTALL_MANDIR} /usr/${CMAKE_INSTALL_MANDIR}/man1)
    # A static program needs no other package.  rpm would take a static-pie
    # one, which has a dynamic section, for one that needs a loader.
    if(TRIANGLE_STATIC)
        set(CPACK_RPM_PACKAGE_AUTOREQ no)
    endif()
    # Who made the package: rpmbuild takes the Packager from this macro.
    # And the same bytes from every build with the same SOURCE_DATE_EPOCH,
    # as the Debian packages are: its dates as every file's, a host name
    # that is no machine's, no links of the program's build ID, and none of
    # rpmbuild's own steps after the install (they strip and compress,
    # which the build has done once already).
    string(CONCAT CPACK_RPM_SPEC_MORE_DEFINE
        "%define packager ${CPACK_PACKAGE_CONTACT}\n"
        "%define use_source_date_epoch_as_buildtime 1\n"
        "%define clamp_mtime_to_source_date_epoch 1\n"
        "%define _buildhost reproducible\n"
        "%define _build_id_links none\n"
        "%define __os_install_post %{nil}\n")

    # The tarball: for a Linux without either package manager, named for
    # the machine as `uname -m` says it there.
    set(CPACK_TRIANGLE_MACHINE ${machine})
    configure_file(packaging/tarball/README.in packaging/tarball/README @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/packaging/tarball/README
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tarball EXCLUDE_FROM_ALL)
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/generators.cmake)
endif()
# The tarball and the zip owned by root, whoever builds them.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/root-owned.cmake)
include(CPack)

# The source archive of the checkout's last commit, triangle-VERSION.tar.gz
# in the build tree, one folder of that name: `cmake --build BUILD --target
# source_archive`.  The same bytes whoever makes it and wherever: git's own
# tar, every file's date the commit's, every file root's and its mode as
# committed, compressed with no name or date; and the settings of a user's
# own that would change what git writes (line ends, attributes, the mode
# mask, the compressor) are set aside.
find_program(TRIANGLE_GIT git)
set(source_archive ${PROJECT_BINARY_DIR}/triangle-${PROJECT_VERSION}.tar.gz)
if(TRIANGLE_GIT AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    add_custom_target(source_archive
        COMMAND ${TRIANGLE_GIT} -c core.autocrlf=false -c core.eol=lf
            -c core.attributesFile=/dev/null -c tar.umask=0022 -c "tar.tar.gz.command=gzip -cn9"
            archive --format=tar.gz --prefix=triangle-${PROJECT_VERSION}/ -o ${source_archive} HEAD
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Making ${source_archive} of the last commit"
        VERBATIM)
else()
    add_custom_target(source_archive
        COMMAND ${CMAKE_COMMAND} -E echo "A source archive is made of a checkout, with git."
        COMMAND ${CMAKE_COMMAND} -E false
        VERBATIM)
endif()
