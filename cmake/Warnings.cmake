# Warnings as errors on our own code; library headers are included as system headers.
function(seatswap_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  if(SEATSWAP_SANITIZE)
    # GCC's maybe-uninitialized analysis gives false reports on instrumented optimised code (in
    # std::function inside <regex>, for one); the default build keeps the warning.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()
