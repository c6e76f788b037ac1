# The release archive the self-updater installs: kestrovane-<version>-<code>.tar.gz with one top folder
# holding the executable, its assets and fonts, and the marker that names the program and every entry of
# the folder (the updater swaps only a folder that carries it and nothing else). Made by CPack from these
# install rules; scripts/release.sh builds it and writes its size and SHA-256 into the manifest entry.
set(KESTROVANE_INSTALL_MARKER ".kestrovane-install")
set(_marker "${CMAKE_BINARY_DIR}/generated/${KESTROVANE_INSTALL_MARKER}")
file(WRITE "${_marker}" "Kestrovane\nkestrovane\nassets\nfonts\n${KESTROVANE_INSTALL_MARKER}\n")

install(TARGETS kestrovane RUNTIME DESTINATION .)

# The call window's own program, which the main one starts for a call.
file(APPEND "${_marker}" "kestrovane-call-window\n")
install(TARGETS kestrovane-call-window RUNTIME DESTINATION .)
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/" DESTINATION assets PATTERN "README.md" EXCLUDE)
# The brand and icon fonts that the set-up fetched (scripts/fetch-fonts.sh); without them the system font.
install(DIRECTORY "${CMAKE_BINARY_DIR}/bin/fonts/" DESTINATION fonts OPTIONAL FILES_MATCHING PATTERN "*.ttf")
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
