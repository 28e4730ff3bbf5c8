# Libraries for the Windows cross build, from Debian too: header-only packages are used as they are,
# the rest is built here from the sources Debian ships (scripts/setup.sh --windows fetches them).
# The build machine's /usr/include is never put on the include path, or its C library headers would
# shadow MinGW's: the few library folders we need are linked into a folder of their own.
set(SEATSWAP_DEBIAN_INCLUDE ${CMAKE_BINARY_DIR}/debian-include)
foreach(folder fmt nlohmann stb)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/setup.sh --windows")
  endif()
  file(MAKE_DIRECTORY ${SEATSWAP_DEBIAN_INCLUDE})
  file(CREATE_LINK /usr/include/${folder} ${SEATSWAP_DEBIAN_INCLUDE}/${folder} SYMBOLIC)
endforeach()

# {fmt}, header-only (libfmt-dev).
add_library(fmt::fmt-header-only INTERFACE IMPORTED GLOBAL)
set_target_properties(fmt::fmt-header-only PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${SEATSWAP_DEBIAN_INCLUDE}
  INTERFACE_COMPILE_DEFINITIONS FMT_HEADER_ONLY=1)

# nlohmann-json (nlohmann-json3-dev).
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${SEATSWAP_DEBIAN_INCLUDE})

# stb (libstb-dev): its folder holds nothing but stb's headers.
set(STB_INCLUDE_DIR /usr/include/stb)

# Dear ImGui 1.86 from Debian's source package, built the way Debian builds libimgui.a (same
# imconfig.h, font rasteriser from Debian's stb), except that stb's implementation is compiled in
# here as there is no libstb for Windows. The module and the host must agree on ImGui's layout.
set(SEATSWAP_IMGUI_SOURCE_DIR ${CMAKE_BINARY_DIR}/deps/imgui CACHE PATH "Dear ImGui 1.86 sources (Debian's imgui)")
if(NOT EXISTS ${SEATSWAP_IMGUI_SOURCE_DIR}/imgui.cpp)
  message(FATAL_ERROR "No ImGui sources in ${SEATSWAP_IMGUI_SOURCE_DIR}: run scripts/setup.sh --windows")
endif()
file(STRINGS ${SEATSWAP_IMGUI_SOURCE_DIR}/imgui.h IMGUI_VERSION_LINE REGEX "^#define IMGUI_VERSION +\"")
if(NOT IMGUI_VERSION_LINE MATCHES "\"1\\.86\"")
  message(FATAL_ERROR "ImGui in ${SEATSWAP_IMGUI_SOURCE_DIR} is not 1.86: ${IMGUI_VERSION_LINE}")
endif()
add_library(imgui STATIC
  ${SEATSWAP_IMGUI_SOURCE_DIR}/imgui.cpp
  ${SEATSWAP_IMGUI_SOURCE_DIR}/imgui_draw.cpp
  ${SEATSWAP_IMGUI_SOURCE_DIR}/imgui_tables.cpp
  ${SEATSWAP_IMGUI_SOURCE_DIR}/imgui_widgets.cpp
  ${SEATSWAP_IMGUI_SOURCE_DIR}/imgui_demo.cpp)
target_include_directories(imgui SYSTEM PUBLIC ${SEATSWAP_IMGUI_SOURCE_DIR})
target_include_directories(imgui SYSTEM PRIVATE ${SEATSWAP_DEBIAN_INCLUDE})
target_compile_definitions(imgui PRIVATE
  "IMGUI_STB_TRUETYPE_FILENAME=<stb/stb_truetype.h>"
  "IMGUI_STB_RECT_PACK_FILENAME=<stb/stb_rect_pack.h>")
# C++17 as Debian builds it: C++20 deprecates some of its enum arithmetic.
set_target_properties(imgui PROPERTIES CXX_STANDARD 17)
add_library(imgui::imgui ALIAS imgui)
set(IMGUI_INCLUDE_DIR ${SEATSWAP_IMGUI_SOURCE_DIR})

# GoogleTest and GoogleMock from the sources Debian ships (googletest).
if(SEATSWAP_BUILD_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  include(GoogleTest)
  # Listing a program's tests starts it under Wine: done when CTest runs, not at every build.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
