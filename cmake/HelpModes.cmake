# Reading a program's --help in script mode (cmake -P).

# Sets out to the program's modes: the first word of each entry of the help's
# "Subcommands:" list; empty for a program without modes.
function(modes_of_help help out)
  set(modes "")
  if(help MATCHES "\nSubcommands:\n(([ ][^\n]*\n)*)")
    string(REGEX MATCHALL "(^|\n)  [a-z][-a-z0-9]*" entries "${CMAKE_MATCH_1}")
    foreach(entry IN LISTS entries)
      string(STRIP "${entry}" entry)
      list(APPEND modes ${entry})
    endforeach()
  endif()
  set(${out} "${modes}" PARENT_SCOPE)
endfunction()
