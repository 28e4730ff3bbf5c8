# Warnings as errors on our own code; library headers are included as system headers.
function(seatswap_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
endfunction()
