# Libraries come from Debian's packages (scripts/setup.sh installs them).
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/WindowsDependencies.cmake)
  return()
endif()

find_package(fmt REQUIRED)
find_package(PkgConfig REQUIRED)

# Dear ImGui 1.86: Debian ships a static library and headers, no CMake package.
find_path(IMGUI_INCLUDE_DIR imgui.h PATH_SUFFIXES imgui REQUIRED)
find_library(IMGUI_LIBRARY NAMES libimgui.a imgui REQUIRED)
add_library(imgui::imgui STATIC IMPORTED GLOBAL)
set_target_properties(imgui::imgui PROPERTIES
  IMPORTED_LOCATION ${IMGUI_LIBRARY}
  INTERFACE_SYSTEM_INCLUDE_DIRECTORIES ${IMGUI_INCLUDE_DIR}
  INTERFACE_INCLUDE_DIRECTORIES ${IMGUI_INCLUDE_DIR})
# Debian's ImGui leaves font rasterising to libstb: whoever links ImGui links it too.
find_library(STB_LIBRARY NAMES stb REQUIRED)
set_property(TARGET imgui::imgui PROPERTY INTERFACE_LINK_LIBRARIES ${STB_LIBRARY})

find_package(SDL2 REQUIRED)
find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
find_package(nlohmann_json REQUIRED)

if(SEATSWAP_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(SEATSWAP_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
