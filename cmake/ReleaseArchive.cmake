# The release archive the self-updater installs: kestrovane-<version>-<code>.tar.gz with one top folder
# holding the executable, its assets and fonts, and the marker that names the program and every entry of
# the folder (the updater swaps only a folder that carries it and nothing else). Made by CPack from these
# install rules; scripts/release.sh builds it and writes its size and SHA-256 into the manifest entry.
set(KESTROVANE_INSTALL_MARKER ".kestrovane-install")
set(_marker "${CMAKE_BINARY_DIR}/generated/${KESTROVANE_INSTALL_MARKER}")
file(WRITE "${_marker}" "Kestrovane\nkestrovane\nassets\nfonts\nrtc\n${KESTROVANE_INSTALL_MARKER}\n")

install(TARGETS kestrovane RUNTIME DESTINATION .)

# The call window's own program, which the main one starts for a call.
file(APPEND "${_marker}" "kestrovane-call-window\n")
install(TARGETS kestrovane-call-window RUNTIME DESTINATION .)
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/" DESTINATION assets PATTERN "README.md" EXCLUDE)
# The brand and icon fonts that the set-up fetched (scripts/fetch-fonts.sh); without them the system font.
install(DIRECTORY "${CMAKE_BINARY_DIR}/bin/fonts/" DESTINATION fonts OPTIONAL FILES_MATCHING PATTERN "*.ttf")
# The call window's media engine, in rtc/: the local stand-in when the deployment asks for it ([call] engine =
# standin), else the vendor's browser SDK that the set-up fetched (scripts/fetch-rtc-sdk.sh); without it calls
# say they are unavailable. The stand-in is also copied beside the program in the build tree, where the
# fetched SDK lands too.
set(_rtc_standin "${CMAKE_SOURCE_DIR}/tools/devbackend/rtc/standin-rtc.js")
configure_file("${_rtc_standin}" "${CMAKE_BINARY_DIR}/bin/rtc/standin-rtc.js" COPYONLY)
if(DEPLOY_CALL_ENGINE STREQUAL "standin")
  install(FILES "${_rtc_standin}" DESTINATION rtc)
else()
  install(FILES "${CMAKE_BINARY_DIR}/bin/rtc/AgoraRTC_N-production.js" DESTINATION rtc OPTIONAL)
endif()
install(FILES "${_marker}" DESTINATION .)

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME kestrovane)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "kestrovane-${PROJECT_VERSION}-${KESTROVANE_BUILD_CODE}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/release")
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
