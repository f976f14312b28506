# vrl_expose_headers(<target> <folder> [HEADERS <file>...]): the headers
# (.h) and tables (.def) of <folder>, a path from the project root, become
# the target's public include path, and nothing else of the tree does. They
# are linked into a tree of the target's own in the build folder under the
# same path, so "game/world/players/players.h" resolves for the target, for what
# links it, and through PUBLIC links for what links that, while a header of
# a library outside those links is not found. HEADERS names the files where
# one folder holds several libraries. May be called again for another folder.
function(vrl_expose_headers target folder)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  set(src ${PROJECT_SOURCE_DIR}/${folder})
  if(ARG_HEADERS)
    list(TRANSFORM ARG_HEADERS PREPEND ${src}/ OUTPUT_VARIABLE headers)
  else()
    file(GLOB headers CONFIGURE_DEPENDS ${src}/*.h ${src}/*.def)
  endif()
  set(tree ${PROJECT_BINARY_DIR}/include/${target})
  # Made afresh at every configure run, so a removed header leaves no link.
  file(REMOVE_RECURSE ${tree}/${folder})
  file(MAKE_DIRECTORY ${tree}/${folder})
  foreach(header ${headers})
    get_filename_component(file_name ${header} NAME)
    file(CREATE_LINK ${header} ${tree}/${folder}/${file_name} SYMBOLIC)
  endforeach()
  get_target_property(kind ${target} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${tree})
  else()
    target_include_directories(${target} PUBLIC ${tree})
  endif()
endfunction()

# vrl_unity(<target> [ALONE <file>...]): with VRL_UNITY on, the target's
# files are compiled in batches, each batch as one translation unit, which
# spares the compiler the same headers and the same inline code again and
# again. Names at file scope (anonymous namespaces, statics) must then differ
# between the files of the target. ALONE names files (relative to the current
# folder) that stay out of the batches and are compiled on their own: one
# whose headers bring macros that break the files batched after it, or one
# that keeps file-scope names another file of the target uses too.
function(vrl_unity target)
  cmake_parse_arguments(ARG "" "" "ALONE" ${ARGN})
  if(VRL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON)
    if(ARG_ALONE)
      set_source_files_properties(${ARG_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endif()
endfunction()

# vrl_library(<target> [ALONE <file>...] [DEPS ...]): one library per
# folder, made of every .cpp file in that folder (new files are picked up on
# the next build). It exposes only its own folder's headers; those of its
# DEPS reach it, and whatever links it, through the PUBLIC link. ALONE: see
# vrl_unity.
function(vrl_library name)
  cmake_parse_arguments(ARG "" "" "ALONE;DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${name} STATIC ${srcs})
    vrl_unity(${name} ALONE ${ARG_ALONE})
  else()
    add_library(${name} INTERFACE)
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  vrl_expose_headers(${name} ${folder})
  get_target_property(kind ${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  else()
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# vrl_test_folder(<name> [SUBFOLDERS] [ALONE <file>...] LIBS ...): one test
# program of every *_test.cpp file in the current folder (SUBFOLDERS: and in
# its subfolders, one level down), linked against the libraries it tests
# (the game headers it and its fixtures include come from those) and the
# test folders' fixture headers. ALONE: see vrl_unity.
function(vrl_test_folder name)
  cmake_parse_arguments(ARG "SUBFOLDERS" "" "ALONE;LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(ARG_SUBFOLDERS)
    file(GLOB sub_srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/*_test.cpp)
    list(APPEND srcs ${sub_srcs})
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  vrl_unity(test_${name} ALONE ${ARG_ALONE})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} vrl_test_fixtures GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE
    VRL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VRL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "VRL_SOURCE_DIR=${PROJECT_SOURCE_DIR};VRL_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# vrl_labelled_e2e_test(<name> <label> SOURCES ... TOOLS ...): a
# whole-program test program of its own whose tests carry <label> (ctest -L
# <label> runs them alone, ctest -LE <label> leaves them out), with the
# network test tools it runs beside the game and the base data.
function(vrl_labelled_e2e_test name label)
  cmake_parse_arguments(ARG "" "" "SOURCES;TOOLS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vrl_common vrl_net_tools vrl_test_fixtures GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VRL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VRL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # The tools are defined in a folder read later: named without a check.
  if(ARG_TOOLS)
    add_dependencies(${name} ${ARG_TOOLS})
  endif()
  foreach(dep vrl basevrl)
    if(TARGET ${dep})
      add_dependencies(${name} ${dep})
    endif()
  endforeach()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${label}
               ENVIRONMENT "VRL_SOURCE_DIR=${PROJECT_SOURCE_DIR};VRL_BINARY_DIR=${PROJECT_BINARY_DIR}")
endfunction()

# vrl_link_variants(<prefix> <objects>): the module <prefix>_<linker>_<flags>
# linked from the object library <objects> by each linker Debian ships that
# is installed here (GNU ld "bfd", "gold", lld 14 "lld", lld 16 "lld16",
# "mold"), each with its own defaults ("default": none of the build's link
# options but the sanitizers'), "-z now", "-z norelro" and
# "-z separate-code" (gold has no such option). Sets VRL_LINK_VARIANTS in
# the caller to the <linker>_<flags> names made, and VRL_LINKERS_MISSING to
# the linkers not found.
function(vrl_link_variants prefix objects)
  set(made)
  set(missing)
  foreach(linker bfd gold lld lld16 mold)
    set(kind ${linker})
    set(program ld.${linker})
    if(linker STREQUAL "lld16")
      set(kind lld)
      set(program ld.lld-16)
    endif()
    find_program(VRL_LD_${linker} ${program})
    if(NOT VRL_LD_${linker})
      list(APPEND missing ${program})
      continue()
    endif()
    # The compiler driver looks for ld.<kind> in this folder first.
    set(dir ${PROJECT_BINARY_DIR}/linkers/${linker})
    file(MAKE_DIRECTORY ${dir})
    file(CREATE_LINK ${VRL_LD_${linker}} ${dir}/ld.${kind} SYMBOLIC)
    foreach(flags default now norelro separate-code)
      if(linker STREQUAL "gold" AND flags STREQUAL "separate-code")
        continue()
      endif()
      string(REPLACE "-" "_" variant ${linker}_${flags})
      set(name ${prefix}_${variant})
      add_library(${name} MODULE $<TARGET_OBJECTS:${objects}>)
      set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name} LINK_OPTIONS "")
      target_link_options(${name} PRIVATE -fuse-ld=${kind} -B${dir}/)
      if(VRL_SANITIZE)
        target_link_options(${name} PRIVATE -fsanitize=address,undefined)
      endif()
      if(NOT flags STREQUAL "default")
        target_link_options(${name} PRIVATE -Wl,-z,${flags})
      endif()
      list(APPEND made ${variant})
    endforeach()
  endforeach()
  set(VRL_LINK_VARIANTS ${made} PARENT_SCOPE)
  set(VRL_LINKERS_MISSING ${missing} PARENT_SCOPE)
  set_property(GLOBAL PROPERTY VRL_LINK_VARIANTS ${made})
  set_property(GLOBAL PROPERTY VRL_LINKERS_MISSING ${missing})
endfunction()

# vrl_link_variants_known(<target> <prefix>...): <target> is built after
# the variants of each prefix, and knows their names as the definition
# VRL_LINK_VARIANTS (a text, names separated by ",") and the linkers not
# found as VRL_LINKERS_MISSING.
function(vrl_link_variants_known target)
  get_property(variants GLOBAL PROPERTY VRL_LINK_VARIANTS)
  get_property(missing GLOBAL PROPERTY VRL_LINKERS_MISSING)
  foreach(prefix ${ARGN})
    foreach(variant ${variants})
      add_dependencies(${target} ${prefix}_${variant})
    endforeach()
  endforeach()
  string(REPLACE ";" "," variants "${variants}")
  string(REPLACE ";" "," missing "${missing}")
  target_compile_definitions(${target} PRIVATE VRL_LINK_VARIANTS="${variants}" VRL_LINKERS_MISSING="${missing}")
endfunction()
