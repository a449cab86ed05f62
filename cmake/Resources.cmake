# The embedded resource table (namespace BinaryData).
#
# The typefaces come from Debian's font packages and are copied into the build
# folder under the names the program looks them up by. Which League Mono width
# stands in for the wide faces is decided here and nowhere else.
# Narrow: at the design sizes the knob labels (Label role, 10 units with 1.2 px tracking) and
# value texts (Value role, 11 units) of the 52, 56 and 64 px knobs fit without an ellipsis only
# in this cut; "RELEASE" measures 47.3 px here, 56.9 in Regular, 66.4 in Wide, 80.1 in Extended.
set(QUARVEX_WIDE_FACE_CUT "Narrow" CACHE STRING "League Mono width used for the wide faces (Narrow, Wide, Extended, or empty for Regular)")

set(QUARVEX_INTER_DIR /usr/share/fonts/opentype/inter)
set(QUARVEX_LEAGUE_MONO_DIR /usr/share/fonts/opentype/league-mono)

if(QUARVEX_WIDE_FACE_CUT STREQUAL "Extended")
    set(_wide_regular "LeagueMono-ExtendedRegular.otf")
elseif(QUARVEX_WIDE_FACE_CUT STREQUAL "")
    set(_wide_regular "LeagueMono-Regular.otf")
else()
    set(_wide_regular "LeagueMono-${QUARVEX_WIDE_FACE_CUT}Regular.otf")
endif()
set(_wide_bold "LeagueMono-${QUARVEX_WIDE_FACE_CUT}Bold.otf")

set(QUARVEX_FACE_SOURCES
    "Face-Regular.otf=${QUARVEX_INTER_DIR}/Inter-Regular.otf"
    "Face-Italic.otf=${QUARVEX_INTER_DIR}/Inter-Italic.otf"
    "Face-SemiBold.otf=${QUARVEX_INTER_DIR}/Inter-SemiBold.otf"
    "Face-Bold.otf=${QUARVEX_INTER_DIR}/Inter-Bold.otf"
    "FaceWide-Regular.otf=${QUARVEX_LEAGUE_MONO_DIR}/${_wide_regular}"
    "FaceWide-Bold.otf=${QUARVEX_LEAGUE_MONO_DIR}/${_wide_bold}")

set(QUARVEX_FONT_BUILD_DIR "${CMAKE_BINARY_DIR}/resources/fonts")
set(QUARVEX_FONT_FILES)
foreach(entry IN LISTS QUARVEX_FACE_SOURCES)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 target_name)
    list(GET pair 1 source_path)
    if(NOT EXISTS "${source_path}")
        message(FATAL_ERROR "Missing typeface ${source_path}: install fonts-inter and fonts-league-mono (make deps)")
    endif()
    set(out "${QUARVEX_FONT_BUILD_DIR}/${target_name}")
    # configure_file copies again whenever the installed face changes.
    configure_file("${source_path}" "${out}" COPYONLY)
    list(APPEND QUARVEX_FONT_FILES "${out}")
endforeach()

# The factory presets, in the order the manifest lists them, then the manifest itself.
set(QUARVEX_PRESET_FILES)
set(QUARVEX_MANIFEST "${CMAKE_SOURCE_DIR}/resources/manifest.xml")
if(EXISTS "${QUARVEX_MANIFEST}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QUARVEX_MANIFEST}")
    file(READ "${QUARVEX_MANIFEST}" _manifest_text)
    string(REGEX MATCHALL "<preset[^>]* xml=\"[^\"]+\"" _preset_tags "${_manifest_text}")
    foreach(tag IN LISTS _preset_tags)
        string(REGEX REPLACE ".* xml=\"([^\"]+)\"" "\\1" preset "${tag}")
        set(_preset_path "${CMAKE_SOURCE_DIR}/resources/presets/${preset}")
        if(NOT EXISTS "${_preset_path}")
            message(FATAL_ERROR "The manifest lists ${preset}, which is not in resources/presets")
        endif()
        list(APPEND QUARVEX_PRESET_FILES "${_preset_path}")
    endforeach()
    list(APPEND QUARVEX_PRESET_FILES "${QUARVEX_MANIFEST}")
endif()

juce_add_binary_data(quarvex_resources
    NAMESPACE BinaryDataTable
    HEADER_NAME BinaryDataTable.h
    SOURCES ${QUARVEX_PRESET_FILES} ${QUARVEX_FONT_FILES})
set_target_properties(quarvex_resources PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The lookup by name that the program uses (core/BinaryData.h) wraps the generated table.
target_sources(quarvex_resources PRIVATE "${CMAKE_SOURCE_DIR}/core/BinaryData.cpp")
target_include_directories(quarvex_resources
    PUBLIC "${CMAKE_SOURCE_DIR}/core"
    PRIVATE "${CMAKE_BINARY_DIR}/juce_binarydata_quarvex_resources/JuceLibraryCode")
