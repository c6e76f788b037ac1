# The program's start-up code lies together. The functions that run while the program starts, signs in
# and shows a chat, and the compiled QML documents it loads meanwhile (cmake/start_order.txt, written
# by tools/start-order/collect.sh), are laid side by side at the front of its code and of its read-only
# data; then those that only the other pages use, so that opening a page maps its code and not the code
# around it (a visit to every page left 7.7 MiB more of mapped files resident before, 3 with this);
# the rest follows as before. Spread over the whole program, those few megabytes made the system
# map nearly all of it (a page is read in with its neighbours): a signed-in window with a long chat open
# kept 10.5 MiB of the program's 11 MiB of code resident, and keeps 4 with this (read-only data: 6 MiB
# of 7.5 before, 5 with this).
#
# lld (15 or later, Debian's lld-16) reads the list; each function and each constant has a section of
# its own for it to place (-ffunction-sections, -fdata-sections). A name the list has and the program no
# longer has is passed over, and what the list lacks still works: it only lies with the rest. Without
# lld 15 the program links as before. Packed relocations come with it (see the top CMakeLists.txt).
option(KESTROVANE_START_ORDER "Lay the program's start-up code together (needs lld 15 or later)" ON)
set(KESTROVANE_START_ORDER_FILE "${CMAKE_SOURCE_DIR}/cmake/start_order.txt")
if(KESTROVANE_START_ORDER)
  find_program(KESTROVANE_LLD ld.lld PATHS /usr/lib/llvm-16/bin /usr/lib/llvm-15/bin NO_DEFAULT_PATH)
  if(KESTROVANE_LLD)
    get_filename_component(_kv_lld_dir "${KESTROVANE_LLD}" DIRECTORY)
    # GCC runs the ld.lld it finds in the -B folder.
    set(KESTROVANE_START_ORDER_LINK_OPTIONS -B${_kv_lld_dir} -fuse-ld=lld LINKER:-z,pack-relative-relocs
        LINKER:--symbol-ordering-file=${KESTROVANE_START_ORDER_FILE} LINKER:--no-warn-symbol-ordering)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_LINK_OPTIONS ${KESTROVANE_START_ORDER_LINK_OPTIONS})
    check_cxx_source_compiles("int main() { return 0; }" KESTROVANE_HAVE_START_ORDER)
    unset(CMAKE_REQUIRED_LINK_OPTIONS)
  endif()
endif()
if(KESTROVANE_HAVE_START_ORDER)
  add_compile_options(-ffunction-sections -fdata-sections)
endif()

# Links `target` (the program, or a benchmark that measures it) with its start-up code together, or at
# least with packed relocations.
function(kestrovane_link_in_start_order target)
  if(KESTROVANE_HAVE_START_ORDER)
    target_link_options(${target} PRIVATE ${KESTROVANE_START_ORDER_LINK_OPTIONS})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${KESTROVANE_START_ORDER_FILE}")
  elseif(KESTROVANE_HAVE_PACKED_RELOCS)
    # The system linker, whose packed relocations the loader accepts (see the top CMakeLists.txt).
    target_link_options(${target} PRIVATE -fuse-ld=bfd LINKER:-z,pack-relative-relocs)
  endif()
endfunction()
