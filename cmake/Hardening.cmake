# The hardening Debian gives its own packages (dpkg-buildflags with every
# hardening feature, as on Debian 13), for every program of ours that GCC or
# Clang builds: a strong stack protector; _FORTIFY_SOURCE where the code is
# optimised (glibc's checked calls need it, and warn without); read-only
# relocations bound at start; position-independent executables; and where
# the compiler has them, stack clash protection and control-flow protection
# (x86-64's, or arm64's branch protection). Set for the whole tree, so that
# every object a program links has them: the linker keeps the control-flow
# marking only when every input carries it. The sanitizer presets leave it out.
option(TRACKLORE_HARDENING "Build with the platform's hardening flags" ON)
if(NOT TRACKLORE_HARDENING OR MSVC OR EMSCRIPTEN)
    return()
endif()

include(CheckCXXCompilerFlag)
add_compile_options(-fstack-protector-strong)
if(WIN32)
    # mingw-w64's stack protector is libssp, linked statically with the rest:
    # the .exe still needs only Windows' own DLLs.
    add_link_options(-fstack-protector-strong)
    return()
endif()

add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options(LINKER:-z,relro LINKER:-z,now)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_cxx_compiler_flag(-fstack-clash-protection TRACKLORE_HAS_STACK_CLASH_PROTECTION)
if(TRACKLORE_HAS_STACK_CLASH_PROTECTION)
    add_compile_options(-fstack-clash-protection)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
    check_cxx_compiler_flag(-fcf-protection TRACKLORE_HAS_CF_PROTECTION)
    if(TRACKLORE_HAS_CF_PROTECTION)
        add_compile_options(-fcf-protection)
    endif()
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    # Arm's counterpart: return addresses signed (PAC), branch targets
    # marked (BTI).
    check_cxx_compiler_flag(-mbranch-protection=standard TRACKLORE_HAS_BRANCH_PROTECTION)
    if(TRACKLORE_HAS_BRANCH_PROTECTION)
        add_compile_options(-mbranch-protection=standard)
    endif()
endif()
