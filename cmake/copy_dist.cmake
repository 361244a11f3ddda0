# Copies the generated installation files of a native build into the cross build's dist/.
if(NOT IS_DIRECTORY "${FROM}")
  message(FATAL_ERROR "No generated installation files in ${FROM}: build the native preset first")
endif()
file(GLOB files "${FROM}/*")
file(COPY ${files} DESTINATION "${TO}")
