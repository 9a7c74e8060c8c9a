# The parsers' fuzzers: a build of its own (clang, libFuzzer, AddressSanitizer and UBSan), configured
# with -DRV_FUZZ=ON; `make test` and `make fuzz` make and run it through tools/fuzz.sh. Everything the
# fuzzers link is compiled with the fuzzer's coverage, so that it steers into our parsers.
# Kept apart from the other builds' settings: nothing here applies unless RV_FUZZ is on.
option(RV_FUZZ "Build the parsers' libFuzzer harnesses (clang only)" OFF)
if(RV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "RV_FUZZ needs clang (libFuzzer): configure with CXX=clang++ CC=clang")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# After the game's libraries exist: one program per harness in tests/fuzz, and `fuzzers` makes them all.
function(rv_fuzzers)
  if(NOT RV_FUZZ)
    return()
  endif()
  add_custom_target(fuzzers)
  file(GLOB harnesses CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*Fuzz.cpp)
  foreach(source ${harnesses})
    get_filename_component(stem ${source} NAME_WE)
    string(REGEX REPLACE "Fuzz$" "" stem ${stem})
    string(TOLOWER ${stem} name)
    add_executable(fuzz_${name} ${source})
    target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(fuzz_${name} PRIVATE rv_app rv_warnings)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers fuzz_${name})
  endforeach()
endfunction()
