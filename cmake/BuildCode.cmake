# The build code of this build: the release's number in the update manifest ("versionCode"). A release is
# made with -DKESTROVANE_BUILD_CODE=<code> (scripts/release.sh); the updater, the what's-new page, the
# settings footer and the about texts all read it from the one generated source below. Development builds
# say 1, the local backend's published release.
set(KESTROVANE_BUILD_CODE "1" CACHE STRING "Build code of this build (the update manifest's versionCode)")
if(NOT KESTROVANE_BUILD_CODE MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "KESTROVANE_BUILD_CODE must be a positive whole number (got '${KESTROVANE_BUILD_CODE}')")
endif()
configure_file("${CMAKE_SOURCE_DIR}/cmake/build_code.cpp.in" "${CMAKE_BINARY_DIR}/generated/build_code.cpp" @ONLY)
