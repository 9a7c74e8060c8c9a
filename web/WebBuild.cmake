# The browser build's libraries, as the targets the native build gets from find_package and
# pkg-config. tools/web_deps.sh builds them from Debian's source packages into RV_WEB_PREFIX and
# links Debian's header-only libraries (GLM, nlohmann-json, stb) into its include folder.
set(RV_WEB_PREFIX "" CACHE PATH "The folder tools/web_deps.sh built the browser build's libraries into")
if(NOT EXISTS "${RV_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "RV_WEB_PREFIX (${RV_WEB_PREFIX}) holds no libraries built by tools/web_deps.sh: "
                      "build with `make web`")
endif()
set(rv_web_lib ${RV_WEB_PREFIX}/lib)
set(rv_web_include ${RV_WEB_PREFIX}/include)

# Tests run under node on the machine's own files (NODERAWFS), which needs a node that runs
# emscripten's output: node 18 on refuses it unless its own fetch is off.
set(CMAKE_CROSSCOMPILING_EMULATOR "node;--no-experimental-fetch" CACHE STRING "" FORCE)

# The game catches exceptions (bad data files, a failing callback): they stay on, at some cost in size
# and speed, so that a damaged file is reported rather than ending the page.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
include_directories(SYSTEM ${rv_web_include})
# The toolchain's C++ library has coroutines only under std::experimental, which its compiler warns
# about; and EM_ASM's JavaScript names its arguments $0, $1.
target_compile_options(rv_warnings INTERFACE -Wno-deprecated-experimental-coroutine
                                             -Wno-dollar-in-identifier-extension)

function(rv_web_imported name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBS;INCLUDES;LINK_OPTIONS")
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set(libs)
  foreach(lib ${arg_LIBS})
    if(NOT EXISTS ${rv_web_lib}/lib${lib}.a)
      message(FATAL_ERROR "${rv_web_lib}/lib${lib}.a is missing: run `make web` (tools/web_deps.sh) again")
    endif()
    list(APPEND libs ${rv_web_lib}/lib${lib}.a)
  endforeach()
  set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${libs}"
                                           INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
                                           INTERFACE_LINK_OPTIONS "${arg_LINK_OPTIONS}")
endfunction()

rv_web_imported(SDL2::SDL2 LIBS SDL2 INCLUDES ${rv_web_include}/SDL2
                # SDL's browser audio and timers call these from JavaScript; nothing else pulls them in.
                # (Read from a file: their names start with a $, which no build tool passes on intact.)
                LINK_OPTIONS "SHELL:-s DEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl_library_funcs.json")
rv_web_imported(SQLite::SQLite3 LIBS sqlite3 INCLUDES ${rv_web_include})
rv_web_imported(PkgConfig::BULLET LIBS BulletDynamics BulletCollision LinearMath INCLUDES ${rv_web_include}/bullet)
rv_web_imported(GTest::gtest LIBS gtest INCLUDES ${rv_web_include})
rv_web_imported(GTest::gmock LIBS gmock INCLUDES ${rv_web_include})
rv_web_imported(GTest::gtest_main LIBS gtest_main INCLUDES ${rv_web_include})
rv_web_imported(nlohmann_json::nlohmann_json INCLUDES ${rv_web_include})
# WebGL 2 is OpenGL ES 3.0: the renderer's calls go straight to emscripten's GLES 3 functions, with
# web/include/epoxy/gl.h standing in for the loader the desktop needs.
rv_web_imported(PkgConfig::EPOXY INCLUDES ${CMAKE_SOURCE_DIR}/web/include
                LINK_OPTIONS "SHELL:-s MIN_WEBGL_VERSION=2" "SHELL:-s MAX_WEBGL_VERSION=2")
# Fonts come packed with the page at Debian's paths, which are the font finder's fallback.
rv_web_imported(PkgConfig::FONTCONFIG)
# Debian's stb is headers plus a compiled library; here the implementation is compiled in.
add_library(rv_web_stb STATIC ${CMAKE_SOURCE_DIR}/web/stb.c)
target_include_directories(rv_web_stb SYSTEM PUBLIC ${rv_web_include})
add_library(PkgConfig::STB ALIAS rv_web_stb)
add_library(PkgConfig::RV_ICON_STB ALIAS rv_web_stb)
