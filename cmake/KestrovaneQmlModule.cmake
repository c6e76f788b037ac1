# kestrovane_add_qml_module(<target> URI <Kestrovane.Feature> [STARTUP] [SOURCES ...] [QML_FILES ...]
#                           [LIBRARIES ...] [DEPENDENCIES <QML module> ...])
#
# One feature = one static library holding its C++ (QML_ELEMENT types) and its QML module, both kept
# in the feature's folder. The app links every module's plugin target.
#
# DEPENDENCIES names the QML modules whose types this module's C++ types use or derive from (QtQuick
# for QColor, QQuickItem and the like; Kestrovane.Views for the provider watches' value types). They
# are written to the module's qmldir so that qmllint resolves every type; QtQml is always one.
#
# STARTUP marks the modules whose QML the first frames build (the root view, the login page, the shell
# and the chat list): their bindings and functions are compiled to C++ ahead of time. That code is a
# quarter of the whole build's compile time, so the other modules, loaded when one of their pages first
# opens, are compiled to bytecode only (still cached in the program, never parsed at run time).
function(kestrovane_add_qml_module target)
  cmake_parse_arguments(ARG "STARTUP" "URI" "SOURCES;QML_FILES;RESOURCES;LIBRARIES;DEPENDENCIES" ${ARGN})
  if(NOT ARG_URI)
    message(FATAL_ERROR "kestrovane_add_qml_module(${target}): URI is required")
  endif()
  string(REPLACE "." "/" _uri_path "${ARG_URI}")
  qt_add_library(${target} STATIC)
  if(NOT ARG_STARTUP)
    set_target_properties(${target} PROPERTIES QT_QMLCACHEGEN_ARGUMENTS --only-bytecode)
  endif()
  qt_add_qml_module(${target}
    URI ${ARG_URI}
    VERSION 1.0
    OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/qml/${_uri_path}"
    RESOURCE_PREFIX /
    SOURCES ${ARG_SOURCES}
    QML_FILES ${ARG_QML_FILES}
    RESOURCES ${ARG_RESOURCES}
    DEPENDENCIES QtQml ${ARG_DEPENDENCIES}
    NO_PLUGIN_OPTIONAL
  )
  target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
  # The generated type registrations name headers without their folder.
  foreach(src IN LISTS ARG_SOURCES)
    get_filename_component(dir "${src}" DIRECTORY)
    if(dir)
      target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
    endif()
  endforeach()
  target_link_libraries(${target} PUBLIC kestrovane_core Qt6::Quick Qt6::Qml ${ARG_LIBRARIES})
  set_property(GLOBAL APPEND PROPERTY KESTROVANE_QML_MODULES ${target}plugin)
  kestrovane_compile_fast(${target} QML UNITY)
endfunction()
