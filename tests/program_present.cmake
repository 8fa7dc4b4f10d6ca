# Fails plainly when the program under test, PROGRAM, is not there, so that
# one clear message stands in for every test failing on its own.
if(NOT EXISTS "${PROGRAM}")
    if(PRESET)
        set(how "cmake --preset ${PRESET} && cmake --build --preset ${PRESET}")
    else()
        set(how "build it, or point TRIANGLE_TEST_PROGRAM at it")
    endif()
    message(FATAL_ERROR "${PROGRAM} is not there to test: ${how}")
endif()
