# Warnings and (optionally) sanitizers for the project's own targets.
# JUCE's sources are compiled without them under AddressSanitizer: reports from there are not ours.
add_library(quarvex_project_options INTERFACE)
# -fno-math-errno lets sqrt and friends compile to single instructions; nothing reads errno.
target_compile_options(quarvex_project_options INTERFACE -Wall -Wextra -Wno-unused-parameter -fno-math-errno)

if(QUARVEX_SANITIZE STREQUAL "thread")
    # ThreadSanitizer sees a race only where both accesses are instrumented, and a hand-over
    # only where its atomics or locks are: JUCE's classes are shared between the threads too
    # (the parameter tree and its undo manager, listener lists), so JUCE is compiled with it.
    set(QUARVEX_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
    target_compile_options(quarvex_juce_config INTERFACE ${QUARVEX_SANITIZER_FLAGS})
    target_link_options(quarvex_juce_config INTERFACE ${QUARVEX_SANITIZER_FLAGS})
    target_compile_options(quarvex_project_options INTERFACE ${QUARVEX_SANITIZER_FLAGS})
    target_link_options(quarvex_project_options INTERFACE ${QUARVEX_SANITIZER_FLAGS})
    # The AVX clones are chosen by resolvers that run while the program is loaded, before the
    # sanitizer's runtime is ready, and their instrumented code crashes there.
    target_compile_definitions(quarvex_project_options INTERFACE QUARVEX_NO_AVX_CLONES)
elseif(QUARVEX_SANITIZE)
    set(QUARVEX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_compile_options(quarvex_project_options INTERFACE ${QUARVEX_SANITIZER_FLAGS})
    target_link_options(quarvex_project_options INTERFACE ${QUARVEX_SANITIZER_FLAGS})
endif()
# Parsing JUCE's headers takes most of the time of compiling each of the project's files that
# use its user interface or processors; the targets with many such files parse them once, into
# a precompiled header of their own (made with the target's own flags). JUCE's own sources,
# which a target may be given through JUCE's modules, keep their includes as they are.
set(QUARVEX_JUCE_PRECOMPILED_HEADERS
    <juce_gui_basics/juce_gui_basics.h>
    <juce_audio_processors/juce_audio_processors.h>)

function(quarvex_precompile_juce_headers target)
    target_precompile_headers(${target} PRIVATE ${QUARVEX_JUCE_PRECOMPILED_HEADERS} ${ARGN})
endfunction()
