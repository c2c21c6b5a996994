# Checks an installed program's man page against the program itself: the page
# is a page of the user commands (man1) for the program and its version, and
# names every option that the program's --help lists.
#   cmake -DPROGRAM=<installed program> -DPAGE=<installed page> -P CheckManPage.cmake
get_filename_component(name ${PROGRAM} NAME)
if(NOT EXISTS ${PAGE})
  message(FATAL_ERROR "${name}: no man page at ${PAGE}")
endif()
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE helpStatus)
execute_process(COMMAND ${PROGRAM} --version OUTPUT_VARIABLE version RESULT_VARIABLE versionStatus)
if(NOT helpStatus EQUAL 0 OR NOT versionStatus EQUAL 0)
  message(FATAL_ERROR "${name}: --help gave ${helpStatus}, --version ${versionStatus}")
endif()
string(STRIP "${version}" version)

# The page as man shows it: roff's escaped hyphens and font changes taken out.
file(READ ${PAGE} page)
string(REPLACE "\\-" "-" page "${page}")
string(REGEX REPLACE "\\\\f[BIRP]|\\\\f\\(..|\\\\[/,]" "" page "${page}")

string(TOUPPER ${name} upperName)
if(NOT page MATCHES "\n\\.TH ${upperName} \"1\" [^\n]*\"${version}\"")
  message(FATAL_ERROR "${name}: the page's title line does not name the user commands (1) and \"${version}\"")
endif()

# Every option of the help: the words starting with "-" at the start of its option lines.
string(REGEX MATCHALL "\n  -[-a-zA-Z0-9,]+" optionFields "${help}")
set(options "")
foreach(field IN LISTS optionFields)
  string(STRIP "${field}" field)
  string(REPLACE "," ";" names "${field}")
  list(APPEND options ${names})
endforeach()
list(LENGTH options optionCount)
if(optionCount EQUAL 0)
  message(FATAL_ERROR "${name}: no options found in --help")
endif()
set(missing "")
foreach(option IN LISTS options)
  string(REGEX REPLACE "([][+.*?^$()|\\\\])" "\\\\\\1" pattern "${option}")
  if(NOT page MATCHES "(^|[^-a-zA-Z0-9])${pattern}([^-a-zA-Z0-9]|$)")
    list(APPEND missing ${option})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "${name}: the man page does not name ${missing}")
endif()
message(STATUS "${name}: the man page names ${options}")
