# JUCE's Linux window code, compiled into quarvex_juce_ui with the project's patch
# (patches/juce_linux_Windowing.patch): a window embedded in a host's window takes the keyboard
# only while a text field has it. The patch is applied at configure time to a copy in the build
# folder; the configure step stops when it no longer applies (another JUCE than the one it was
# made for).
#
# The window code is not a unit of its own: juce_gui_basics.cpp includes it as
# "native/juce_linux_Windowing.cpp". A copy of that unit in the build folder, beside the patched
# file's "native" folder, finds the patched file first and every other file of the module in
# the module's own folder.

find_program(QUARVEX_PATCH_PROGRAM patch)
if(NOT QUARVEX_PATCH_PROGRAM)
    message(FATAL_ERROR "The program 'patch' is missing: install it (make deps)")
endif()

set(_gui_dir "${QUARVEX_JUCE_MODULES_DIR}/juce_gui_basics")
set(_stock_gui_unit "${_gui_dir}/juce_gui_basics.cpp")
set(_stock_windowing "${_gui_dir}/native/juce_linux_Windowing.cpp")
set(_windowing_patch "${PROJECT_SOURCE_DIR}/patches/juce_linux_Windowing.patch")
set(_gui_work_dir "${CMAKE_BINARY_DIR}/juce_gui_basics")
set(_patched_gui_unit "${_gui_work_dir}/unit/juce_gui_basics.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_stock_gui_unit}" "${_stock_windowing}" "${_windowing_patch}")

# Debian's file has CRLF line endings; the patch is plain text.
file(READ "${_stock_windowing}" _windowing_text)
string(REPLACE "\r\n" "\n" _windowing_text "${_windowing_text}")
file(WRITE "${_gui_work_dir}/stock.cpp" "${_windowing_text}")
execute_process(
    COMMAND "${QUARVEX_PATCH_PROGRAM}" --batch --forward --fuzz=0 --reject-file=- --output=patched.cpp stock.cpp "${_windowing_patch}"
    WORKING_DIRECTORY "${_gui_work_dir}"
    RESULT_VARIABLE _patch_result
    OUTPUT_VARIABLE _patch_output
    ERROR_VARIABLE _patch_output)
if(NOT _patch_result EQUAL 0)
    message(FATAL_ERROR "${_windowing_patch} does not apply to ${_stock_windowing}:\n${_patch_output}"
        "The patch was made for JUCE 7.0.5's Linux window code; redo it for this JUCE's.")
endif()
# Rewritten only when they change, so that a new configure step does not rebuild the module.
configure_file("${_gui_work_dir}/patched.cpp" "${_gui_work_dir}/unit/native/juce_linux_Windowing.cpp" COPYONLY NO_SOURCE_PERMISSIONS)
configure_file("${_stock_gui_unit}" "${_patched_gui_unit}" COPYONLY NO_SOURCE_PERMISSIONS)

get_target_property(_ui_sources quarvex_juce_ui SOURCES)
list(FIND _ui_sources "${_stock_gui_unit}" _stock_index)
if(_stock_index EQUAL -1)
    message(FATAL_ERROR "quarvex_juce_ui does not compile ${_stock_gui_unit}: the patched window code cannot replace it")
endif()
list(REMOVE_AT _ui_sources ${_stock_index})
list(APPEND _ui_sources "${_patched_gui_unit}")
set_target_properties(quarvex_juce_ui PROPERTIES SOURCES "${_ui_sources}")
set_source_files_properties("${_patched_gui_unit}" PROPERTIES INCLUDE_DIRECTORIES "${_gui_dir}")
