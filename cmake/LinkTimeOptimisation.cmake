# Link-time optimisation of a program and its engine library in the optimised
# builds (Release, RelWithDebInfo); the sanitizer and fuzz builds stay without.
#
# With clang the library's objects are LLVM bitcode, which the linker reads
# only when the link itself runs with -flto: every target that links the
# library (its tests, the benchmarks) is linked that way too. GCC's driver
# reads its own LTO objects at any link.
include(CheckIPOSupported)

function(enable_link_time_optimisation program library)
  if(SANITIZE OR BUILD_FUZZERS)
    return()
  endif()
  check_ipo_supported(RESULT supported OUTPUT output LANGUAGES CXX)
  if(NOT supported)
    return()
  endif()
  set_target_properties(${program} ${library} PROPERTIES
    INTERPROCEDURAL_OPTIMIZATION_RELEASE ON INTERPROCEDURAL_OPTIMIZATION_RELWITHDEBINFO ON)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_link_options(${library} INTERFACE "$<$<CONFIG:Release,RelWithDebInfo>:-flto=thin>")
  endif()
endfunction()
