# copy_with_changes and copy_program_sources, for the tests' builds of the
# program from copies of its sources with a change put in (faulty/,
# extra_command/).

# Writes the project's file to destination, with the text of the variable
# named from replaced by that of the variable named to, and so on for each
# further pair of names. (Variables, since C++ code holds semicolons, which
# CMake's lists would split at.) A destination that would not change is left
# as it is, so that nothing is rebuilt for nothing.
function(copy_with_changes file destination)
    file(READ ${PROJECT_SOURCE_DIR}/${file} text)
    set(names ${ARGN})
    while(names)
        list(POP_FRONT names from to)
        string(FIND "${text}" "${${from}}" first)
        string(FIND "${text}" "${${from}}" last REVERSE)
        if(first EQUAL -1 OR NOT first EQUAL last)
            message(FATAL_ERROR "${file} does not hold this text exactly once, which a faulty program of the "
                                "tests changes:\n${${from}}")
        endif()
        string(REPLACE "${${from}}" "${${to}}" text "${text}")
    endwhile()
    set(old "")
    if(EXISTS ${destination})
        file(READ ${destination} old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE ${destination} "${text}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${file})
endfunction()

# Copies the program's modules (avltree_core's sources, the command
# language's, and every header of src/) to destination/src, each file named
# in a change with it: the further arguments are triples of a file and the
# names of the variables from and to, as copy_with_changes takes them. Sets
# the variable named sources to the copies of the .cpp files.
function(copy_program_sources destination sources)
    get_target_property(core_sources avltree_core SOURCES)
    get_target_property(command_sources commands SOURCES)
    file(GLOB headers RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h)
    set(copies)
    foreach(file ${core_sources} ${command_sources} ${headers})
        set(changes)
        set(triples ${ARGN})
        while(triples)
            list(POP_FRONT triples changed from to)
            if(changed STREQUAL file)
                list(APPEND changes ${from} ${to})
            endif()
        endwhile()
        copy_with_changes(${file} ${destination}/${file} ${changes})
        if(file MATCHES "[.]cpp$")
            list(APPEND copies ${destination}/${file})
        endif()
    endforeach()
    set(${sources} ${copies} PARENT_SCOPE)
endfunction()
