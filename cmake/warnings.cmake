# Our own code builds with every warning below; third-party headers come in as system headers.
# The presets (and so tools/test.sh and CI) make them errors. A plain configure does not: a
# compiler other than the ones the presets use, or another optimisation level, may warn
# falsely, and a build for someone who only wants the program should not stop on that.
option(PELKO_WERROR "Treat warnings as errors in our own code" OFF)

add_library(pelko_warnings INTERFACE)
target_compile_options(pelko_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast
  -Wnon-virtual-dtor -Woverloaded-virtual -Wimplicit-fallthrough -Wnull-dereference
  -Wformat=2)
if(PELKO_WERROR)
  target_compile_options(pelko_warnings INTERFACE -Werror)
endif()
