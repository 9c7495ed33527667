# Writes the service worker for the site in SITE: the files it keeps with the
# SHA-256 of each, and a cache name taken from their contents. index.html is
# kept as the site's address, ./, which is how the page is visited.
#   cmake -DSITE=<folder> -DTEMPLATE=<sw.js.in> -DFILES=<name;...> -P site_digest.cmake
file(SHA256 ${TEMPLATE} worker_digest)
set(listing "${worker_digest}  sw.js\n")
set(entries "")
foreach(file IN LISTS FILES)
    file(SHA256 ${SITE}/${file} digest)
    string(APPEND listing "${digest}  ${file}\n")
    set(key "${file}")
    if(file STREQUAL "index.html")
        set(key "./")
    endif()
    if(entries)
        string(APPEND entries ", ")
    endif()
    string(APPEND entries "'${key}': '${digest}'")
endforeach()
string(SHA256 site_digest "${listing}")
string(SUBSTRING ${site_digest} 0 16 TRACKLORE_SITE_DIGEST)
set(TRACKLORE_SITE_FILES "${entries}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
