# copy_with_changes, for the tests' builds of the program from copies of its
# sources with a change put in (faulty/, extra_command/).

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
