# What keeps the build short: most of a source file's compile time went into parsing the same Qt and
# QCoro headers again, so each library compiles its sources in batches (unity build): a batch parses its
# headers once. -DKESTROVANE_FAST_COMPILE=OFF compiles every file on its own (to see that every file still
# includes what it uses).
#
# -DKESTROVANE_PCH=ON also precompiles the Qt headers once per kind of library (plain C++, QML module) for
# every library of that kind to reuse. It is off: on two cores it saved a tenth of the libraries' compile
# time, but with eight compiles at once each one's loading of the 170-200 MB header cost more than the
# parsing it saved (the libraries' objects: 3,045 s of processor time with it, 2,022 s without).
option(KESTROVANE_FAST_COMPILE "Batched (unity) compiles" ON)

# The program's own code keeps line tables only (-g1) in its usual build: a crash's backtrace still names
# functions, files and lines, and making the rest of the debug information (variables and types, for a
# debugger) was a third of each library source's compile time. -DKESTROVANE_FULL_DEBUG_INFO=ON keeps it.
option(KESTROVANE_FULL_DEBUG_INFO "Full debug information (-g) in RelWithDebInfo builds" OFF)
if(NOT KESTROVANE_FULL_DEBUG_INFO)
  string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
endif()
option(KESTROVANE_PCH "Precompiled Qt headers for the libraries (with KESTROVANE_FAST_COMPILE)" OFF)
set(KESTROVANE_UNITY_BATCH_SIZE 12 CACHE STRING "Sources per batch of a library's unity build")

# The precompiled headers' owners: small object libraries with the same compile settings as the targets
# that reuse their header (GCC accepts a precompiled header only where the macros it reads are the same).
if(KESTROVANE_FAST_COMPILE AND KESTROVANE_PCH)
  set(_pch_dir "${CMAKE_BINARY_DIR}/generated/pch")
  file(WRITE "${_pch_dir}/pch.cpp" "// Owns a precompiled header; no code of its own.\n")

  set(_pch_core
    <QObject> <QString> <QStringList> <QByteArray> <QList> <QHash> <QSet> <QMap> <QVariant> <QPointer>
    <QDateTime> <QUrl> <QJsonObject> <QJsonArray> <QJsonDocument> <QJsonValue> <QTimer>
    <QNetworkReply> <QCoro/QCoroTask>
    <optional> <functional> <memory> <vector> <algorithm> <utility>)
  set(_pch_core_libs Qt6::Core Qt6::Network Qt6::WebSockets Qt6::DBus Qt6::Concurrent
                     QCoro6::Core QCoro6::Network QCoro6::WebSockets)

  add_library(kestrovane_pch_core OBJECT "${_pch_dir}/pch.cpp")
  target_link_libraries(kestrovane_pch_core PRIVATE ${_pch_core_libs})
  target_compile_definitions(kestrovane_pch_core PRIVATE KESTROVANE_VERSION="${PROJECT_VERSION}")
  target_precompile_headers(kestrovane_pch_core PRIVATE ${_pch_core})

  add_library(kestrovane_pch_qml OBJECT "${_pch_dir}/pch.cpp")
  target_link_libraries(kestrovane_pch_qml PRIVATE ${_pch_core_libs} Qt6::Gui Qt6::Qml Qt6::Quick)
  target_compile_definitions(kestrovane_pch_qml PRIVATE KESTROVANE_VERSION="${PROJECT_VERSION}")
  target_precompile_headers(kestrovane_pch_qml PRIVATE ${_pch_core}
    <QtQml/qqml.h> <QQmlEngine> <QtQml/qqmlprivate.h> <QQuickItem> <QColor>)

  foreach(_t kestrovane_pch_core kestrovane_pch_qml)
    set_target_properties(${_t} PROPERTIES AUTOMOC OFF)
  endforeach()
endif()

# kestrovane_compile_fast(<target> CORE|QML [UNITY])
# Reuses the precompiled header of its kind (with KESTROVANE_PCH) and, with UNITY, batches the target's
# sources: the QML modules' generated code too (qmlcachegen's files keep everything in a namespace of
# their own, and each spent most of its compile time reading the QtQml headers).
function(kestrovane_compile_fast target kind)
  cmake_parse_arguments(ARG "UNITY" "" "" ${ARGN})
  if(NOT KESTROVANE_FAST_COMPILE)
    return()
  endif()
  string(TOLOWER "${kind}" kind)
  if(KESTROVANE_PCH)
    target_precompile_headers(${target} REUSE_FROM kestrovane_pch_${kind})
  endif()
  if(ARG_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KESTROVANE_UNITY_BATCH_SIZE})
    # The target's moc code joins one of its batches instead of compiling on its own, which parsed the
    # headers of every class of the target once more.
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      get_target_property(bin ${target} BINARY_DIR)
      set(mocs "${bin}/${target}_autogen/mocs_compilation.cpp")
      set(batch "${bin}/${target}_mocs.cpp")
      file(CONFIGURE OUTPUT "${batch}" CONTENT "#include \"${mocs}\"\n")
      set_source_files_properties("${mocs}" TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
      target_sources(${target} PRIVATE "${batch}")
    endif()
  endif()
endfunction()

# kestrovane_fast_moc()
# Called once every target is defined: AUTOMOC runs moc through cmake/moc_without_system_headers.sh.in,
# which leaves out the system's include folders (most of moc's time went into reading them).
function(kestrovane_fast_moc)
  get_target_property(KESTROVANE_QT_MOC Qt6::moc LOCATION)
  set(wrapper "${CMAKE_BINARY_DIR}/generated/moc_without_system_headers.sh")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/moc_without_system_headers.sh.in" "${wrapper}" @ONLY)
  set(dirs "${CMAKE_SOURCE_DIR}")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_directory_property(subdirs DIRECTORY "${dir}" SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_directory_property(targets DIRECTORY "${dir}" BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
      endif()
    endforeach()
  endwhile()
endfunction()
