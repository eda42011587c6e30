# contest_warnings(target): the project's warning set on one of its own targets.
function(contest_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
    -Wno-sign-conversion)
  if(CONTEST_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
