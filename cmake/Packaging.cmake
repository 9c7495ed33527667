# The packages, built by CPack in a build folder: on Linux the Debian package
# (`cpack -G DEB`), on Windows a zip of the program with its licence and a
# readme, for the web a zip of the site. Each comes out byte for byte the same
# from two builds of one commit.
set(CPACK_PACKAGE_NAME tracklore)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tracklore developers")
set(CPACK_PACKAGE_CONTACT "Tracklore developers <dev@tracklore.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")

# CPack takes the archives' file times from SOURCE_DATE_EPOCH in its own
# environment; this file, read by cpack itself, puts the commit's date there.
# A zip holds local times: in UTC, so the zip is the same in every time zone.
set(cpack_environment "set(ENV{SOURCE_DATE_EPOCH} ${TRACKLORE_SOURCE_DATE_EPOCH})\nset(ENV{TZ} UTC)\n")

# A cross build for another Debian architecture (arm64) names it in the
# package, which CPack would take from the build machine, and hands it to
# the dpkg-shlibdeps that cpack runs, which then reads that architecture's
# libraries and their versions.
if(CMAKE_CROSSCOMPILING AND NOT WIN32 AND NOT EMSCRIPTEN)
    execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -q DEB_HOST_ARCH
        OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND cpack_environment
        "set(ENV{DEB_HOST_ARCH} ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})\n")
endif()
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} CONTENT "${cpack_environment}")

set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

if(EMSCRIPTEN)
    # The site alone, with index.html at the zip's top level: unpacked into
    # any folder of a static host, it is served as it is.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_PACKAGE_FILE_NAME tracklore-${PROJECT_VERSION}-web)
elseif(WIN32)
    # Windows' own "Extract All" already makes a folder named after the zip,
    # so the files sit at the zip's top level rather than in a second folder.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    if(CMAKE_SIZEOF_VOID_P EQUAL 4)
        set(CPACK_PACKAGE_FILE_NAME tracklore-${PROJECT_VERSION}-win32)
    else()
        set(CPACK_PACKAGE_FILE_NAME tracklore-${PROJECT_VERSION}-win64)
    endif()
    # Notepad before Windows 10 shows LF text as one line and takes UTF-8
    # without a byte-order mark for the ANSI code page: CRLF, and the readme
    # starts with the mark.
    foreach(text LICENSE packaging/windows/README.txt)
        get_filename_component(name ${text} NAME)
        configure_file(${text} ${PROJECT_BINARY_DIR}/windows/${name} @ONLY NEWLINE_STYLE CRLF)
        install(FILES ${PROJECT_BINARY_DIR}/windows/${name} DESTINATION .)
    endforeach()
else()
    # The font is named by hand because nothing links to it: without a Chinese
    # font the window shows boxes. The libraries are read from the installed
    # binary by dpkg-shlibdeps.
    set(CPACK_GENERATOR DEB)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_STRIP_FILES ON)

    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
    set(CPACK_DEBIAN_PACKAGE_SECTION utils)
    set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-wqy-microhei)
    # The long description; CPack puts the summary above it as the synopsis
    # and indents it as the control file wants.
    set(CPACK_PACKAGE_DESCRIPTION "Tracklore explains the model number printed on a hard disk's label.
Type a Seagate or a Western Digital model into the big field, and the window
lists, in Simplified Chinese, what each part of the number means: maker, form
factor, capacity, cache, platters, version and interface, or maker, capacity,
size class and series. Nothing is looked up online.")

    find_program(TRACKLORE_SCDOC scdoc REQUIRED)
    set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tracklore)

    # Makes <output> from <source>, passed through FILTER first when one is
    # given, compressed with gzip -9n: no name or time in the gzip header, so
    # it depends on the contents alone. Installs it into <destination>.
    function(tracklore_gzipped_doc source output destination)
        cmake_parse_arguments(PARSE_ARGV 3 arg "" "FILTER" "")
        add_custom_command(OUTPUT ${output}
            COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${output}
                -DFILTER=${arg_FILTER} -DSOURCE_DATE_EPOCH=${TRACKLORE_SOURCE_DATE_EPOCH}
                -P ${PROJECT_SOURCE_DIR}/cmake/gzip_doc.cmake
            DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/gzip_doc.cmake
                ${TRACKLORE_SOURCE_DATE_EPOCH_FILE}
            COMMENT "Making ${output}"
            VERBATIM)
        install(FILES ${output} DESTINATION ${destination})
    endfunction()

    set(manual_page ${PROJECT_BINARY_DIR}/tracklore.1.gz)
    tracklore_gzipped_doc(${PROJECT_SOURCE_DIR}/data/tracklore.1.scd ${manual_page}
        ${CMAKE_INSTALL_MANDIR}/man1 FILTER ${TRACKLORE_SCDOC})

    # A native package's changelog, dated by the commit.
    string(TIMESTAMP TRACKLORE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
    configure_file(${packaging_dir}/debian/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
    set(changelog ${PROJECT_BINARY_DIR}/changelog.gz)
    tracklore_gzipped_doc(${PROJECT_BINARY_DIR}/changelog ${changelog} ${doc_dir})

    add_custom_target(tracklore_docs ALL DEPENDS ${manual_page} ${changelog})

    install(FILES ${packaging_dir}/debian/copyright DESTINATION ${doc_dir})
endif()

include(CPack)
