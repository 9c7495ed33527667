# Settings that make two builds of one commit byte for byte the same, in any
# build folder: one date for everything the build stamps, and no path of this
# machine in what it compiles or links.

# The date is the commit's time, so it moves only with the sources. As with
# every tool that honours it, SOURCE_DATE_EPOCH from the environment wins;
# outside a git checkout the first release's day stands in.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(TRACKLORE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
    set(TRACKLORE_SOURCE_DATE_EPOCH 1797292800) # 2026-12-15 00:00 UTC
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE commit_time RESULT_VARIABLE git_status
            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        execute_process(COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute
                --git-path logs/HEAD
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE head_log OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
        if(git_status EQUAL 0 AND commit_time MATCHES "^[0-9]+$")
            set(TRACKLORE_SOURCE_DATE_EPOCH ${commit_time})
        endif()
        # A new commit configures again, and so takes its date.
        if(EXISTS "${head_log}")
            set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${head_log})
        endif()
    endif()
endif()
if(NOT TRACKLORE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a count of seconds, not '${TRACKLORE_SOURCE_DATE_EPOCH}'")
endif()
# string(TIMESTAMP) and the tools run from this configure read it from here.
set(ENV{SOURCE_DATE_EPOCH} ${TRACKLORE_SOURCE_DATE_EPOCH})
# Rules that stamp the date depend on this file, which changes only with it:
# make would not run them again for a new value on their command line alone.
set(TRACKLORE_SOURCE_DATE_EPOCH_FILE ${PROJECT_BINARY_DIR}/source_date_epoch)
file(CONFIGURE OUTPUT ${TRACKLORE_SOURCE_DATE_EPOCH_FILE}
    CONTENT "${TRACKLORE_SOURCE_DATE_EPOCH}\n")

# Debug information and __FILE__ name the sources relative to the source
# folder and the generated files relative to a fixed name, whatever the
# folders are called. GCC tries the last map first, so the build folder,
# which may lie inside the source folder, comes last.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    add_compile_options(
        $<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>
        $<$<COMPILE_LANGUAGE:CXX>:-ffile-prefix-map=${PROJECT_BINARY_DIR}=build>)
endif()
# The PE header's link time would differ on every build.
if(MINGW)
    add_link_options(-Wl,--no-insert-timestamp)
endif()

# Installed folders get the same mode whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
