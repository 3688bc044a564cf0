# The platform layer: every outside library and system service sits behind it.
tw_sources(TW_PLATFORM_SOURCES platform)
add_library(tw_platform STATIC ${TW_PLATFORM_SOURCES})
target_link_libraries(tw_platform
  PUBLIC tw_flags Qt6::Core Qt6::Network
  PRIVATE PkgConfig::SODIUM)

# Tags and audio properties of the playlist's files (TagLib's C++ API, kept inside platform/tags).
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
target_link_libraries(tw_platform PRIVATE PkgConfig::TAGLIB)

# LAME ships no pkg-config file.
find_library(TW_LAME_LIBRARY mp3lame REQUIRED)
find_path(TW_LAME_INCLUDE lame/lame.h REQUIRED)
target_include_directories(tw_platform PRIVATE ${TW_LAME_INCLUDE})
target_link_libraries(tw_platform PRIVATE ${TW_LAME_LIBRARY})
