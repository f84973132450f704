# Shared build rules of the project's own targets.

# Warnings and Qt string-safety defines, on our own targets only.
function(ombrisel_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_USE_QSTRINGBUILDER)
endfunction()

# ombrisel_library(<subsystem> [PUBLIC deps...])
# Every .cpp/.h below the current folder belongs to the library ombrisel_<subsystem>;
# headers are included by their path from the project root ("foundation/U_UtilsDivers.h").
function(ombrisel_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    set(sources ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(ombrisel_${name} STATIC ${sources})
  target_include_directories(ombrisel_${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(ombrisel_${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  ombrisel_target_defaults(ombrisel_${name})
  target_precompile_headers(ombrisel_${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/pch.h)
endfunction()
