# JUCE's modules, compiled once into two static libraries that the engine, the
# plug-in, the tests and the benchmark share:
#   quarvex_juce_dsp - core, audio basics, audio formats, dsp (no UI; the engine needs only this)
#   quarvex_juce_ui  - events, data structures, graphics, GUI, devices, processors, utils
# Debian's JUCE builds against the system libraries; the audio codecs are not
# used, so FLAC and Ogg Vorbis are switched off instead of linked.

find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(QUARVEX_SYSLIBS REQUIRED IMPORTED_TARGET freetype2 alsa libpng libjpeg zlib)

get_target_property(QUARVEX_JUCE_MODULES_DIR juce::juce_core INTERFACE_JUCE_MODULE_PATH)

# Settings every translation unit that sees a JUCE header must agree on.
add_library(quarvex_juce_config INTERFACE)
target_compile_features(quarvex_juce_config INTERFACE cxx_std_17)
target_include_directories(quarvex_juce_config SYSTEM INTERFACE
    "${QUARVEX_JUCE_MODULES_DIR}"
    "${QUARVEX_JUCE_MODULES_DIR}/juce_audio_processors/format_types/VST3_SDK")
target_compile_definitions(quarvex_juce_config INTERFACE
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_USE_MP3AUDIOFORMAT=0
    JUCE_USE_LAME_AUDIO_FORMAT=0
    JUCE_USE_WINDOWS_MEDIA_FORMAT=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_PLUGINHOST_VST3=1
    JUCE_MODULE_AVAILABLE_juce_core=1
    JUCE_MODULE_AVAILABLE_juce_events=1
    JUCE_MODULE_AVAILABLE_juce_data_structures=1
    JUCE_MODULE_AVAILABLE_juce_graphics=1
    JUCE_MODULE_AVAILABLE_juce_gui_basics=1
    JUCE_MODULE_AVAILABLE_juce_gui_extra=1
    JUCE_MODULE_AVAILABLE_juce_audio_basics=1
    JUCE_MODULE_AVAILABLE_juce_audio_devices=1
    JUCE_MODULE_AVAILABLE_juce_audio_formats=1
    JUCE_MODULE_AVAILABLE_juce_audio_processors=1
    JUCE_MODULE_AVAILABLE_juce_audio_utils=1
    JUCE_MODULE_AVAILABLE_juce_dsp=1
    $<IF:$<CONFIG:Debug>,DEBUG=1;_DEBUG=1,NDEBUG=1;_NDEBUG=1>)

# The plug-in's shared code is compiled with these format flags; JUCE's own
# sources must see the same ones.
set(QUARVEX_PLUGIN_FORMAT_DEFINITIONS
    JucePlugin_Build_Standalone=1 JucePlugin_Build_VST3=1
    JucePlugin_Build_VST=0 JucePlugin_Build_AU=0 JucePlugin_Build_AUv3=0
    JucePlugin_Build_AAX=0 JucePlugin_Build_Unity=0 JucePlugin_Build_LV2=0
    JucePlugin_Enable_ARA=0)

function(quarvex_add_juce_library name)
    set(sources)
    foreach(module IN LISTS ARGN)
        list(APPEND sources "${QUARVEX_JUCE_MODULES_DIR}/${module}/${module}.cpp")
    endforeach()
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC quarvex_juce_config)
    target_compile_definitions(${name} PRIVATE ${QUARVEX_PLUGIN_FORMAT_DEFINITIONS})
    target_compile_options(${name} PRIVATE -w)
    set_target_properties(${name} PROPERTIES
        POSITION_INDEPENDENT_CODE ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
endfunction()

quarvex_add_juce_library(quarvex_juce_dsp juce_core juce_audio_basics juce_audio_formats juce_dsp)
target_link_libraries(quarvex_juce_dsp PUBLIC PkgConfig::QUARVEX_SYSLIBS rt dl pthread)
# juce_dsp takes the SIMD register width from the build machine; keep a portable baseline.
target_compile_options(quarvex_juce_dsp PUBLIC -msse2)

quarvex_add_juce_library(quarvex_juce_ui
    juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_devices juce_audio_processors juce_audio_utils)
target_link_libraries(quarvex_juce_ui PUBLIC quarvex_juce_dsp)
