# kestrovane_add_feature(<name> [DEPENDS <feature> ...] SOURCES ... [LIBRARIES ...])
#
# A feature's C++ library, kestrovane_<name>: its records, stores, sync, actions, providers and its
# descriptor. No QML: the views live in the feature's QML module (kestrovane_add_qml_module with
# URI Kestrovane.<Feature>), which links this library. Types meant for views are registered there:
# its QML module declares them as foreign types (QML_FOREIGN in views/<feature>_types.h): the library
# itself stays free of QtQml.
#
# A feature links only the features it names in DEPENDS, and the core never links or includes a
# feature: kestrovane_check_layers() at the end of the configure step fails otherwise.
function(kestrovane_add_feature name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;SOURCES;LIBRARIES" ${ARGN})
  set(target kestrovane_${name})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC kestrovane_core ${ARG_LIBRARIES})
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(${target} PUBLIC kestrovane_${dep})
  endforeach()
  set_target_properties(${target} PROPERTIES
    KESTROVANE_FEATURE_NAME "${name}"
    KESTROVANE_FEATURE_DEPENDS "${ARG_DEPENDS}"
    KESTROVANE_FEATURE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY KESTROVANE_FEATURES ${name})
  kestrovane_compile_fast(${target} CORE UNITY)
endfunction()

# Makes the type information of a C++ library (its moc metatypes) known to the QML modules that link
# it, so that their QML_FOREIGN declarations (views/<feature>_types.h) register the library's provider
# objects as view types and qmllint checks every property read on them.
function(kestrovane_view_types library)
  qt6_extract_metatypes(${library})
endfunction()

# Fails the configure step when the layers are broken:
# - kestrovane_core links a feature library or one of its sources includes "features/...";
# - a feature links or includes a feature it has not declared in DEPENDS.
function(kestrovane_check_layers)
  get_property(features GLOBAL PROPERTY KESTROVANE_FEATURES)
  set(feature_targets "")
  foreach(f IN LISTS features)
    list(APPEND feature_targets kestrovane_${f})
  endforeach()

  get_target_property(core_libs kestrovane_core LINK_LIBRARIES)
  foreach(lib IN LISTS core_libs)
    if(lib IN_LIST feature_targets)
      message(FATAL_ERROR "kestrovane_core must not link the feature library ${lib}")
    endif()
  endforeach()
  file(GLOB_RECURSE core_files "${CMAKE_SOURCE_DIR}/src/core/*.h" "${CMAKE_SOURCE_DIR}/src/core/*.cpp")
  foreach(file IN LISTS core_files)
    file(STRINGS "${file}" hits REGEX "#include [\"<](features|app)/")
    if(hits)
      message(FATAL_ERROR "${file} belongs to the core and must not include a feature or the app: ${hits}")
    endif()
  endforeach()

  foreach(f IN LISTS features)
    get_target_property(declared kestrovane_${f} KESTROVANE_FEATURE_DEPENDS)
    get_target_property(dir kestrovane_${f} KESTROVANE_FEATURE_DIR)
    get_target_property(libs kestrovane_${f} LINK_LIBRARIES)
    foreach(lib IN LISTS libs)
      if(lib IN_LIST feature_targets AND NOT lib STREQUAL "kestrovane_${f}")
        string(REPLACE "kestrovane_" "" other "${lib}")
        if(NOT other IN_LIST declared)
          message(FATAL_ERROR "feature ${f} links ${lib} without declaring it (DEPENDS ${other})")
        endif()
      endif()
    endforeach()
    file(GLOB_RECURSE feature_files "${dir}/*.h" "${dir}/*.cpp" "${dir}/*.qml")
    foreach(file IN LISTS feature_files)
      file(STRINGS "${file}" hits REGEX "#include [\"<]features/[a-z_]+/")
      foreach(hit IN LISTS hits)
        string(REGEX MATCH "features/([a-z_]+)/" _m "${hit}")
        set(other "${CMAKE_MATCH_1}")
        if(NOT other STREQUAL f AND NOT other IN_LIST declared)
          message(FATAL_ERROR "${file}: feature ${f} includes feature ${other} without declaring it (DEPENDS ${other})")
        endif()
      endforeach()
      file(STRINGS "${file}" hits REGEX "#include [\"<]app/")
      if(hits)
        message(FATAL_ERROR "${file}: a feature must not include the app: ${hits}")
      endif()
    endforeach()
  endforeach()
endfunction()
