# Warnings are errors in our own code; third-party headers come in as system headers.
add_library(pelko_warnings INTERFACE)
target_compile_options(pelko_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
  -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough -Wnull-dereference
  -Wformat=2 -Werror)
