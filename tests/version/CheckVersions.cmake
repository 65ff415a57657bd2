# The files whose format leaves no room to take the version from project()
# say the same version by hand, and CHANGELOG.md follows the Debian changelog: npm's package.json and its lock file, and the
# web launcher, which is copied as it is.
#   cmake -DVERSION=<project version> -DSOURCE=<source folder> -P CheckVersions.cmake
foreach(var VERSION SOURCE)
  if(NOT ${var})
    message(FATAL_ERROR "CheckVersions.cmake needs -D${var}=")
  endif()
endforeach()

set(wrong "")
function(expect what found)
  if(NOT found STREQUAL VERSION)
    set(wrong "${wrong}\n  ${what}: \"${found}\"" PARENT_SCOPE)
  endif()
endfunction()

file(READ ${SOURCE}/web/package.json package)
string(JSON found ERROR_VARIABLE failed GET "${package}" version)
expect("web/package.json, version" "${found}")

file(READ ${SOURCE}/web/package-lock.json lock)
string(JSON found ERROR_VARIABLE failed GET "${lock}" version)
expect("web/package-lock.json, version" "${found}")
string(JSON found ERROR_VARIABLE failed GET "${lock}" packages "" version)
expect("web/package-lock.json, packages[\"\"].version" "${found}")

file(STRINGS ${SOURCE}/web/sheetpick-web lines REGEX "^VERSION = ")
set(found "")
if(lines MATCHES "^VERSION = \"([^\"]*)\"$")
  set(found ${CMAKE_MATCH_1})
endif()
expect("web/sheetpick-web, VERSION" "${found}")

# CHANGELOG.md has a section for each version of the Debian changelog, in
# the same order, the project's on top.
file(STRINGS ${SOURCE}/CHANGELOG.md lines REGEX "^## [0-9]")
set(user_versions "")
foreach(line ${lines})
  string(REGEX REPLACE "^## ([^ ]+).*" "\\1" v "${line}")
  list(APPEND user_versions ${v})
endforeach()
file(STRINGS ${SOURCE}/packaging/debian/changelog lines REGEX "^sheetpick ")
set(debian_versions "")
foreach(line ${lines})
  string(REGEX REPLACE "^sheetpick \\(([^-)]+).*" "\\1" v "${line}")
  list(APPEND debian_versions ${v})
endforeach()
if(NOT user_versions STREQUAL debian_versions)
  set(wrong "${wrong}\n  CHANGELOG.md lists ${user_versions}, packaging/debian/changelog ${debian_versions}")
endif()
list(GET user_versions 0 found)
expect("CHANGELOG.md, its newest section" "${found}")

if(wrong)
  message(FATAL_ERROR "not the project's version ${VERSION}:${wrong}")
endif()
message(STATUS "web/package.json, web/package-lock.json and web/sheetpick-web say ${VERSION}")
