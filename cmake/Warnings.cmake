# Warnings every target of ours builds with; linked PRIVATE so they never
# leak into a consumer's flags.
add_library(tracklore_warnings INTERFACE)
add_library(tracklore::warnings ALIAS tracklore_warnings)
if(MSVC)
    target_compile_options(tracklore_warnings INTERFACE /W4 /permissive- /utf-8)
else()
    target_compile_options(tracklore_warnings INTERFACE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
        -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
        $<$<BOOL:${TRACKLORE_WERROR}>:-Werror>)
endif()
