# JUCE's Linux window code, compiled into quarvex_juce_ui with the project's patch
# (patches/juce_linux_Windowing.patch): a window embedded in a host's window takes the keyboard
# only while a text field has it. The patch is applied at configure time to a copy in the build
# folder; the configure step stops when it no longer applies (another JUCE than the one it was
# made for).
#
# The window code is not a unit of its own: juce_gui_basics.cpp includes it as
# "native/juce_linux_Windowing.cpp", and the X event code, patched with it, as
# "native/x11/juce_linux_XWindowSystem.cpp". A copy of that unit in the build folder, beside the patched
# file's "native" folder, finds the patched file first and every other file of the module in
# the module's own folder.

include(${CMAKE_CURRENT_LIST_DIR}/JucePatch.cmake)

set(_gui_dir "${QUARVEX_JUCE_MODULES_DIR}/juce_gui_basics")
set(_stock_gui_unit "${_gui_dir}/juce_gui_basics.cpp")
set(_stock_windowing "${_gui_dir}/native/juce_linux_Windowing.cpp")
set(_windowing_patch "${PROJECT_SOURCE_DIR}/patches/juce_linux_Windowing.patch")
set(_gui_work_dir "${CMAKE_BINARY_DIR}/juce_gui_basics")
set(_patched_gui_unit "${_gui_work_dir}/unit/juce_gui_basics.cpp")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_stock_gui_unit}")

quarvex_patch_juce_file("${_stock_windowing}" "${_windowing_patch}" "${_gui_work_dir}"
    "${_gui_work_dir}/unit/native/juce_linux_Windowing.cpp" "JUCE 7.0.5's Linux window code")
quarvex_patch_juce_file("${_gui_dir}/native/x11/juce_linux_XWindowSystem.cpp"
    "${PROJECT_SOURCE_DIR}/patches/juce_linux_XWindowSystem.patch" "${_gui_work_dir}/x11"
    "${_gui_work_dir}/unit/native/x11/juce_linux_XWindowSystem.cpp" "JUCE 7.0.5's X event code")
# Rewritten only when it changes, so that a new configure step does not rebuild the module.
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
