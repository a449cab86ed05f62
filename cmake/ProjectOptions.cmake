# Warnings and (optionally) sanitizers for the project's own targets.
# JUCE's sources are compiled without them: reports from there are not ours.
add_library(quarvex_project_options INTERFACE)
# -fno-math-errno lets sqrt and friends compile to single instructions; nothing reads errno.
target_compile_options(quarvex_project_options INTERFACE -Wall -Wextra -Wno-unused-parameter -fno-math-errno)

if(QUARVEX_SANITIZE)
    set(QUARVEX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_compile_options(quarvex_project_options INTERFACE ${QUARVEX_SANITIZER_FLAGS})
    target_link_options(quarvex_project_options INTERFACE ${QUARVEX_SANITIZER_FLAGS})
endif()
