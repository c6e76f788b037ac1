# Deployment settings (backend URL, anon key, object store, ...) are read at configure time from an INI
# file and compiled into a generated source. The repository's deploy/local.ini points at the local
# backend and is the default; a real deployment passes -DKESTROVANE_DEPLOYMENT=/path/to/its.ini.
set(KESTROVANE_DEPLOYMENT "${CMAKE_SOURCE_DIR}/deploy/local.ini" CACHE FILEPATH "Deployment settings file")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${KESTROVANE_DEPLOYMENT}")

if(NOT EXISTS "${KESTROVANE_DEPLOYMENT}")
  message(FATAL_ERROR "Deployment settings file not found: ${KESTROVANE_DEPLOYMENT}")
endif()

file(STRINGS "${KESTROVANE_DEPLOYMENT}" _deploy_lines ENCODING UTF-8)
set(_deploy_section "")
foreach(_line IN LISTS _deploy_lines)
  string(STRIP "${_line}" _line)
  if(_line MATCHES "^[;#]" OR _line STREQUAL "")
    continue()
  elseif(_line MATCHES "^\\[([A-Za-z0-9_]+)\\]$")
    set(_deploy_section "${CMAKE_MATCH_1}")
  elseif(_line MATCHES "^([A-Za-z0-9_]+)[ \t]*=[ \t]*(.*)$")
    set(_key "${CMAKE_MATCH_1}")
    set(_value "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "^\"(.*)\"$" "\\1" _value "${_value}")
    string(TOUPPER "DEPLOY_${_deploy_section}_${_key}" _var)
    # Escape for a C++ string literal.
    string(REPLACE "\\" "\\\\" _value "${_value}")
    string(REPLACE "\"" "\\\"" _value "${_value}")
    set(${_var} "${_value}")
  endif()
endforeach()

configure_file("${CMAKE_SOURCE_DIR}/cmake/deployment_values.cpp.in"
               "${CMAKE_BINARY_DIR}/generated/deployment_values.cpp" @ONLY)
