# Run by cpack after each package it makes (CPACK_POST_BUILD_SCRIPTS).  The
# tarball and the zip record each file's owner, and cpack gives them the
# builder's: unpacked by root (`sudo tar -x ... -C /usr/local`) the
# program would belong to whoever built it, and two builders would make
# different bytes.  So each is made again from its own entries, in the same
# order, with the same modes and dates, owned by root (0), as a package's
# files are installed; the Debian and RPM packages are so already.  The
# entries are said in an mtree, so that nothing of the files unpacked to
# make it again but their bytes (not when they were unpacked) is taken.
foreach(archive IN LISTS CPACK_PACKAGE_FILES)
    if(archive MATCHES "\\.tar\\.gz$")
        set(format --format paxr -z --options gzip:!timestamp)
    elseif(archive MATCHES "\\.zip$")
        set(format --format zip)
    else()
        continue()
    endif()
    find_program(BSDTAR bsdtar)
    if(NOT BSDTAR)
        message(FATAL_ERROR "bsdtar is needed to make ${archive} owned by root "
            "(Debian: apt-get install libarchive-tools)")
    endif()
    set(work ${CPACK_TEMPORARY_DIRECTORY}/root-owned)
    file(REMOVE_RECURSE ${work})
    file(MAKE_DIRECTORY ${work}/tree)
    execute_process(COMMAND ${BSDTAR} -x -f ${archive} -C ${work}/tree
        COMMAND_ERROR_IS_FATAL ANY)
    execute_process(
        COMMAND ${BSDTAR} -c -f - --format mtree --options mtree:!all,type,mode,time,size
            @${archive}
        OUTPUT_VARIABLE entries COMMAND_ERROR_IS_FATAL ANY)
    # Every entry owned by root, and named as it was (mtree adds "./").
    string(REGEX REPLACE "^#mtree\n" "#mtree\n/set uid=0 gid=0 uname=root gname=root\n"
        entries "${entries}")
    string(REGEX REPLACE "\n\\./" "\n" entries "${entries}")
    file(WRITE ${work}/entries "${entries}")
    execute_process(COMMAND ${BSDTAR} -c -f ${work}/archive ${format} @${work}/entries
        WORKING_DIRECTORY ${work}/tree COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME ${work}/archive ${archive})
    file(REMOVE_RECURSE ${work})
endforeach()
