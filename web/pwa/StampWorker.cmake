# Writes the service worker of one build of the page: the page's files with their SHA-256, and the
# build's name made of them, so any changed file makes a new build.
#   cmake -DPAGE_DIR=dir -DTEMPLATE=sw.js.in "-DFILES=index.html;timberfit.js;..." -P StampWorker.cmake
foreach(var PAGE_DIR TEMPLATE FILES)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "StampWorker.cmake needs -D${var}=...")
  endif()
endforeach()

set(listing "")
set(PAGE_FILES "{\n")
list(LENGTH FILES count)
set(index 0)
foreach(file IN LISTS FILES)
  if(NOT EXISTS "${PAGE_DIR}/${file}")
    message(FATAL_ERROR "the page has no ${file} in ${PAGE_DIR}")
  endif()
  file(SHA256 "${PAGE_DIR}/${file}" digest)
  string(APPEND listing "${file} ${digest}\n")
  math(EXPR index "${index} + 1")
  set(comma ",")
  if(index EQUAL count)
    set(comma "")
  endif()
  string(APPEND PAGE_FILES "  '${file}': '${digest}'${comma}\n")
endforeach()
string(APPEND PAGE_FILES "}")
string(SHA256 whole "${listing}")
string(SUBSTRING "${whole}" 0 16 BUILD_ID)

# Beside the target first, then renamed over it: a stopped build never leaves half a worker.
configure_file("${TEMPLATE}" "${PAGE_DIR}/sw.js.partial" @ONLY)
file(RENAME "${PAGE_DIR}/sw.js.partial" "${PAGE_DIR}/sw.js")
