# JUCE's VST3 wrapper, compiled into the VST3 module with the project's patch
# (patches/juce_VST3_Wrapper.patch) in place of the stock file. The patch is applied at
# configure time to a copy in the build folder; the configure step stops when it no longer
# applies (another JUCE than the one it was made for).

include(${CMAKE_CURRENT_LIST_DIR}/JucePatch.cmake)

set(_client_dir "${QUARVEX_JUCE_MODULES_DIR}/juce_audio_plugin_client")
set(_stock_unit "${_client_dir}/juce_audio_plugin_client_VST3.cpp")
set(_stock_wrapper "${_client_dir}/VST3/juce_VST3_Wrapper.cpp")
set(_wrapper_patch "${PROJECT_SOURCE_DIR}/patches/juce_VST3_Wrapper.patch")
set(_work_dir "${CMAKE_BINARY_DIR}/juce_vst3_wrapper")
set(QUARVEX_PATCHED_VST3_WRAPPER "${_work_dir}/VST3/juce_VST3_Wrapper.cpp")

quarvex_patch_juce_file("${_stock_wrapper}" "${_wrapper_patch}" "${_work_dir}" "${QUARVEX_PATCHED_VST3_WRAPPER}"
    "JUCE 7.0.5's wrapper")

# The VST3 target gets JUCE's wrapper through this interface library's sources. The patched
# copy takes the stock one's place; its relative includes ("../utility/...") are found from
# the stock file's folder.
get_target_property(_vst3_client_sources juce_audio_plugin_client_VST3 INTERFACE_SOURCES)
list(FIND _vst3_client_sources "${_stock_unit}" _stock_index)
if(_stock_index EQUAL -1)
    message(FATAL_ERROR "JUCE's VST3 client target does not compile ${_stock_unit}: the patched wrapper cannot replace it")
endif()
list(REMOVE_AT _vst3_client_sources ${_stock_index})
list(APPEND _vst3_client_sources "${QUARVEX_PATCHED_VST3_WRAPPER}")
set_target_properties(juce_audio_plugin_client_VST3 PROPERTIES INTERFACE_SOURCES "${_vst3_client_sources}")
set_source_files_properties("${QUARVEX_PATCHED_VST3_WRAPPER}" PROPERTIES
    INCLUDE_DIRECTORIES "${_client_dir}/VST3")
