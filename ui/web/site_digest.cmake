# Writes the service worker for the site in SITE: the files it keeps, and a
# cache name taken from their contents.
#   cmake -DSITE=<folder> -DTEMPLATE=<sw.js.in> -DFILES=<name;...> -P site_digest.cmake
file(SHA256 ${TEMPLATE} worker_digest)
set(listing "${worker_digest}  sw.js\n")
set(names "'./'")
foreach(file IN LISTS FILES)
    file(SHA256 ${SITE}/${file} digest)
    string(APPEND listing "${digest}  ${file}\n")
    string(APPEND names ", '${file}'")
endforeach()
string(SHA256 site_digest "${listing}")
string(SUBSTRING ${site_digest} 0 16 TRACKLORE_SITE_DIGEST)
set(TRACKLORE_SITE_FILES "${names}")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
