# Applies one of the project's patches (patches/) to a copy of one of JUCE's files, at configure
# time. The configure step stops when the patch no longer applies: another JUCE than the one it
# was made for. The patched copy is rewritten only when it changes, so that a new configure step
# does not rebuild the module it belongs to.

find_program(QUARVEX_PATCH_PROGRAM patch)
if(NOT QUARVEX_PATCH_PROGRAM)
    message(FATAL_ERROR "The program 'patch' is missing: install it (make deps)")
endif()

# quarvex_patch_juce_file(<stock file> <patch> <work folder> <patched copy> <what the patch was made for>)
function(quarvex_patch_juce_file stock patch_file work_dir patched what)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${stock}" "${patch_file}")

    # Debian's files have CRLF line endings; the patches are plain text.
    file(READ "${stock}" _text)
    string(REPLACE "\r\n" "\n" _text "${_text}")
    file(WRITE "${work_dir}/stock.cpp" "${_text}")
    execute_process(
        COMMAND "${QUARVEX_PATCH_PROGRAM}" --batch --forward --fuzz=0 --reject-file=- --output=patched.cpp stock.cpp "${patch_file}"
        WORKING_DIRECTORY "${work_dir}"
        RESULT_VARIABLE _result
        OUTPUT_VARIABLE _output
        ERROR_VARIABLE _output)
    if(NOT _result EQUAL 0)
        message(FATAL_ERROR "${patch_file} does not apply to ${stock}:\n${_output}"
            "The patch was made for ${what}; redo it for this JUCE's.")
    endif()
    configure_file("${work_dir}/patched.cpp" "${patched}" COPYONLY NO_SOURCE_PERMISSIONS)
endfunction()
