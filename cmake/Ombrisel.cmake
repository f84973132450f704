# Shared build rules of the project's own targets.

# The test build links the project's libraries as shared objects: each of the many test programs
# then links only its own objects, and a change in one library relinks that library alone (a
# program is not relinked when a library it uses changes, only when that library's file appears).
if(OMBRISEL_SHARED_LIBS)
  set(OMBRISEL_LIBRARY_TYPE SHARED)
  set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
else()
  set(OMBRISEL_LIBRARY_TYPE STATIC)
endif()

# Warnings and Qt string-safety defines, on our own targets only.
function(ombrisel_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_USE_QSTRINGBUILDER)
endfunction()

# The test build compiles libraries and test programs in unity batches (CMAKE_UNITY_BUILD): file-local
# names are unique across a library (scripts/verifier-noms-locaux checks it), and
# the few units whose subject asks for a name a neighbour may hold compile alone
# (cmake/unity_seuls.txt, each with its reason).
file(STRINGS ${CMAKE_SOURCE_DIR}/cmake/unity_seuls.txt OMBRISEL_UNITY_SEULS REGEX "^[^#]")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/cmake/unity_seuls.txt)
function(ombrisel_unity_seuls)
  foreach(rel ${OMBRISEL_UNITY_SEULS})
    set_source_files_properties(${CMAKE_SOURCE_DIR}/${rel} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# The test build may compile the code the tests spend little time in at a lighter optimisation
# than its flags' (OMBRISEL_TEST_OPTIMISATION, -O0 in the test preset): the test programs' own units
# and every library but the lower ones the tests run most (OMBRISEL_BIBLIOTHEQUES_OPTIMISEES, the
# store, datasets and engines), a third cheaper to compile. Profiled under the sanitizers, the
# tests spend a few percent of their time in the upper libraries, and the checks are the same.
set(OMBRISEL_TEST_OPTIMISATION "" CACHE STRING "Lighter optimisation option of the test build")
set(OMBRISEL_BIBLIOTHEQUES_OPTIMISEES platform data)
function(ombrisel_optimisation_legere target)
  if(OMBRISEL_TEST_OPTIMISATION)
    target_compile_options(${target} PRIVATE ${OMBRISEL_TEST_OPTIMISATION})
  endif()
endfunction()

# The units' own check (OMBRISEL_UNITES_SEULES, on in the test build): a unity batch lets a unit use
# a name that only a neighbour's includes bring, and the unit then breaks as soon as the batches
# move (a file added to the folder) or in a build that compiles it alone. So every unit of a
# library also compiles on its own, for its diagnostics only (cmake/unite_seule.sh: no code is
# generated, a fraction of a real compile), with the library's options, definitions, includes and
# precompiled header: a unit that misses an include fails the build.
option(OMBRISEL_UNITES_SEULES "Check that every unit of the libraries compiles on its own" OFF)
function(ombrisel_unites_seules target)
  if(NOT OMBRISEL_UNITES_SEULES)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  # A unit that a unity build already compiles alone (cmake/unity_seuls.txt) needs no second look.
  if(CMAKE_UNITY_BUILD)
    set(unites)
    foreach(source ${sources})
      get_source_file_property(seule ${source} SKIP_UNITY_BUILD_INCLUSION)
      if(NOT seule)
        list(APPEND unites ${source})
      endif()
    endforeach()
    set(sources ${unites})
  endif()
  get_target_property(liens ${target} LINK_LIBRARIES)
  add_library(${target}_unites OBJECT ${sources})
  set_target_properties(${target}_unites PROPERTIES
    UNITY_BUILD OFF AUTOMOC OFF POSITION_INDEPENDENT_CODE ${OMBRISEL_SHARED_LIBS}
    CXX_COMPILER_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/unite_seule.sh)
  target_include_directories(${target}_unites PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
  target_compile_definitions(${target}_unites PRIVATE $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
  target_compile_options(${target}_unites PRIVATE $<TARGET_PROPERTY:${target},COMPILE_OPTIONS>)
  if(liens)
    target_link_libraries(${target}_unites PRIVATE ${liens})
  endif()
  # The library's own precompiled header serves: same options, definitions and code model.
  if(OMBRISEL_SHARED_LIBS)
    target_compile_definitions(${target}_unites PRIVATE ${target}_EXPORTS)
  endif()
  target_precompile_headers(${target}_unites REUSE_FROM ${target})
endfunction()

# ombrisel_library(<subsystem> [PUBLIC deps...])
# Every .cpp/.h below the current folder belongs to the library ombrisel_<subsystem>;
# headers are included by their path from the project root ("foundation/noyau/U_UtilsDivers.h").
function(ombrisel_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(ombrisel_${name} ${OMBRISEL_LIBRARY_TYPE} ${sources})
  ombrisel_unity_seuls()
  target_include_directories(ombrisel_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(ombrisel_${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  ombrisel_target_defaults(ombrisel_${name})
  target_precompile_headers(ombrisel_${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
  if(NOT name IN_LIST OMBRISEL_BIBLIOTHEQUES_OPTIMISEES)
    ombrisel_optimisation_legere(ombrisel_${name})
  endif()
  ombrisel_unites_seules(ombrisel_${name})
endfunction()
