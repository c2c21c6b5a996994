# Checks an installed program's man page against the program itself: the page
# is a page of the user commands (man1) for the program and its version, names
# every option that the program's --help lists, and has a section for each
# mode of the program ("COUNT MODE" for the mode count, as the --help's
# "Subcommands:" list names them) that names every option of the mode's --help.
#   cmake -DPROGRAM=<installed program> -DPAGE=<installed page> -P CheckManPage.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/HelpModes.cmake)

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

# Returns the options of a help text: the words starting with "-" at the
# start of its option lines.
function(options_of_help help out)
  string(REGEX MATCHALL "\n  -[-a-zA-Z0-9,]+" optionFields "${help}")
  set(options "")
  foreach(field IN LISTS optionFields)
    string(STRIP "${field}" field)
    string(REPLACE "," ";" names "${field}")
    list(APPEND options ${names})
  endforeach()
  set(${out} "${options}" PARENT_SCOPE)
endfunction()

# Returns the options that the text does not name as a word of its own.
function(options_not_named text options out)
  set(missing "")
  foreach(option IN LISTS options)
    string(REGEX REPLACE "([][+.*?^$()|\\\\])" "\\\\\\1" pattern "${option}")
    if(NOT text MATCHES "(^|[^-a-zA-Z0-9])${pattern}([^-a-zA-Z0-9]|$)")
      list(APPEND missing ${option})
    endif()
  endforeach()
  set(${out} "${missing}" PARENT_SCOPE)
endfunction()

options_of_help("${help}" options)
list(LENGTH options optionCount)
if(optionCount EQUAL 0)
  message(FATAL_ERROR "${name}: no options found in --help")
endif()
options_not_named("${page}" "${options}" missing)
if(missing)
  message(FATAL_ERROR "${name}: the man page does not name ${missing}")
endif()
message(STATUS "${name}: the man page names ${options}")

# The modes, and each mode's section of the page.
modes_of_help("${help}" modes)
foreach(mode IN LISTS modes)
  execute_process(COMMAND ${PROGRAM} ${mode} --help OUTPUT_VARIABLE modeHelp RESULT_VARIABLE modeStatus)
  if(NOT modeStatus EQUAL 0)
    message(FATAL_ERROR "${name}: ${mode} --help gave ${modeStatus}")
  endif()
  # The mode's section: from its heading to the next one.
  string(TOUPPER "${mode}" upperMode)
  string(FIND "${page}" "\n.SH \"${upperMode} MODE\"\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "${name}: the man page has no section \"${upperMode} MODE\"")
  endif()
  string(SUBSTRING "${page}" ${start} -1 section)
  string(SUBSTRING "${section}" 1 -1 section)
  string(FIND "${section}" "\n.SH " end)
  if(NOT end EQUAL -1)
    string(SUBSTRING "${section}" 0 ${end} section)
  endif()
  options_of_help("${modeHelp}" modeOptions)
  list(LENGTH modeOptions modeOptionCount)
  if(modeOptionCount EQUAL 0)
    message(FATAL_ERROR "${name}: no options found in ${mode} --help")
  endif()
  options_not_named("${section}" "${modeOptions}" missing)
  if(missing)
    message(FATAL_ERROR "${name}: the man page's section of ${mode} does not name ${missing}")
  endif()
  message(STATUS "${name}: the man page's section of ${mode} names ${modeOptions}")
endforeach()
