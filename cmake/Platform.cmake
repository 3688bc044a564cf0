# The platform layer: every outside library and system service sits behind it.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample)
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)

tw_sources(TW_PLATFORM_SOURCES platform)
add_library(tw_platform STATIC ${TW_PLATFORM_SOURCES})
target_link_libraries(tw_platform
  PUBLIC tw_flags Qt6::Core Qt6::Network
  PRIVATE PkgConfig::SODIUM PkgConfig::FFMPEG PkgConfig::PORTAUDIO)
