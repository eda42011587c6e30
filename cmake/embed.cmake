# contest_embed(target NAMESPACE ns FILES a b ...): compiles each file into the target as a
# std::string_view ns::<file name with non-identifier characters as '_'>, declared in a
# generated header <target>_embedded.h.
function(contest_embed target)
  cmake_parse_arguments(E "" "NAMESPACE" "FILES" ${ARGN})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(header ${out_dir}/${target}_embedded.h)
  set(decls "")
  set(sources "")
  foreach(file IN LISTS E_FILES)
    get_filename_component(abs ${file} ABSOLUTE)
    get_filename_component(base ${file} NAME)
    string(MAKE_C_IDENTIFIER ${base} ident)
    set(src ${out_dir}/${ident}.cpp)
    add_custom_command(OUTPUT ${src}
      COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${src} -DNS=${E_NAMESPACE} -DIDENT=${ident}
              -P ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake
      DEPENDS ${abs} ${PROJECT_SOURCE_DIR}/cmake/embed_file.cmake VERBATIM)
    list(APPEND sources ${src})
    string(APPEND decls "extern const std::string_view ${ident};\n")
  endforeach()
  file(WRITE ${header}.in "#pragma once\n#include <string_view>\nnamespace ${E_NAMESPACE} {\n${decls}}\n")
  configure_file(${header}.in ${header} COPYONLY)
  target_sources(${target} PRIVATE ${sources})
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()
