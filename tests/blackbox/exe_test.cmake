# Reads back from the built Windows program EXE what it says of itself and
# what it needs: its version resource, holding VERSION; its manifest; its
# header's flags and the oldest Windows it asks for; and its imports, every
# one of which must be in the checked-in list IMPORTS.  OBJDUMP and OBJCOPY
# are the cross toolchain's.

cmake_minimum_required(VERSION 3.21)

set(failures "")
macro(fail what)
    list(APPEND failures "${what}")
endmacro()

execute_process(COMMAND "${OBJDUMP}" -p "${EXE}" OUTPUT_VARIABLE header RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed: ${failed}")
endif()

# The header.
foreach(flag DYNAMIC_BASE NX_COMPAT TERMINAL_SERVICE_AWARE)
    if(NOT header MATCHES "\n\t+${flag}\n")
        fail("the header lacks ${flag}")
    endif()
endforeach()
if(NOT header MATCHES "MajorSubsystemVersion\t5\n" OR NOT header MATCHES "MinorSubsystemVersion\t1\n")
    fail("the subsystem version is not 5.01")
endif()

# The imports, against the list.
file(STRINGS "${IMPORTS}" allowed REGEX "^[^#]")
string(REPLACE "\n" ";" lines "${header}")
set(dll "")
set(imported "")
foreach(line IN LISTS lines)
    if(line MATCHES "DLL Name: (.+)$")
        set(dll "${CMAKE_MATCH_1}")
    elseif(dll AND line MATCHES "^\t[0-9a-f]+\t +[0-9]+ +([A-Za-z0-9_@]+)$")
        list(APPEND imported "${dll} ${CMAKE_MATCH_1}")
    elseif(line STREQUAL "")
        set(dll "")
    endif()
endforeach()
if(NOT imported)
    fail("no imports were read")
endif()
foreach(import IN LISTS imported)
    if(NOT import IN_LIST allowed)
        fail("it imports ${import}, which is not in ${IMPORTS}")
    endif()
endforeach()

# The resources, as bytes.  The version resource's strings are UTF-16: a
# key, its end, perhaps two bytes that align the value, and the value.
get_filename_component(here "${EXE}" DIRECTORY)
set(resources "${here}/exe_test.rsrc")
execute_process(COMMAND "${OBJCOPY}" -O binary -j .rsrc "${EXE}" "${resources}"
    RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${OBJCOPY} could not take the resources out of ${EXE}")
endif()
file(READ "${resources}" bytes HEX)
file(REMOVE "${resources}")

function(hex_of text wide out)
    set(hex "")
    string(LENGTH "${text}" length)
    math(EXPR last "${length} - 1")
    foreach(i RANGE ${last})
        string(SUBSTRING "${text}" ${i} 1 c)
        string(HEX "${c}" h)
        string(APPEND hex "${h}")
        if(wide)
            string(APPEND hex "00")
        endif()
    endforeach()
    set(${out} "${hex}" PARENT_SCOPE)
endfunction()

foreach(entry "FileVersion=${VERSION}" "ProductVersion=${VERSION}" "ProductName=triangle"
        "OriginalFilename=triangle.exe" "FileDescription=Draws a centred triangle of asterisks"
        "LegalCopyright=Copyright (C) 2026 the triangle developers. No licence has been chosen yet.")
    string(FIND "${entry}" "=" at)
    string(SUBSTRING "${entry}" 0 ${at} key)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${entry}" ${at} -1 value)
    hex_of("${key}" ON key_hex)
    hex_of("${value}" ON value_hex)
    if(NOT bytes MATCHES "${key_hex}0000(0000)?${value_hex}0000")
        fail("the version resource lacks ${key} \"${value}\"")
    endif()
endforeach()

foreach(text "<requestedExecutionLevel level=\"asInvoker\""
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}" "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}" "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}")
    hex_of("${text}" OFF text_hex)
    string(FIND "${bytes}" "${text_hex}" found)
    if(found EQUAL -1)
        fail("the manifest lacks ${text}")
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n  " said)
    message(FATAL_ERROR "${EXE}:\n  ${said}")
endif()
