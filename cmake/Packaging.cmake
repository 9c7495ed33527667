# The Debian package, built with `cpack -G DEB` in a build folder. Its
# library dependencies are read from the installed binary by dpkg-shlibdeps;
# the font is named by hand because nothing links to it: without a Chinese
# font the window shows boxes.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tracklore)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tracklore developers")
set(CPACK_PACKAGE_CONTACT "Tracklore developers <dev@tracklore.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-wqy-microhei)
# The long description; CPack puts the summary above it as the synopsis and
# indents it as the control file wants.
set(CPACK_PACKAGE_DESCRIPTION "Tracklore explains the model number printed on a hard disk's label.
Type a Seagate or a Western Digital model into the big field, and the window
lists, in Simplified Chinese, what each part of the number means: maker, form
factor, capacity, cache, platters, version and interface, or maker, capacity,
size class and series. Nothing is looked up online.")

include(CPack)
