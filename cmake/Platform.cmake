# The platform layer: every outside library and system service sits behind it.
pkg_check_modules(FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswresample)
pkg_check_modules(PORTAUDIO REQUIRED IMPORTED_TARGET portaudio-2.0)

tw_sources(TW_PLATFORM_SOURCES platform)
add_library(tw_platform STATIC ${TW_PLATFORM_SOURCES})
target_link_libraries(tw_platform
  PUBLIC tw_flags Qt6::Core Qt6::Network
  PRIVATE PkgConfig::SODIUM PkgConfig::FFMPEG PkgConfig::PORTAUDIO)

# EBU R128 loudness of the tracks and of the broadcast (libebur128, kept inside platform/audio).
pkg_check_modules(EBUR128 REQUIRED IMPORTED_TARGET libebur128)
target_link_libraries(tw_platform PRIVATE PkgConfig::EBUR128)

# Tags and audio properties of the playlist's files (TagLib's C++ API, kept inside platform/tags).
pkg_check_modules(TAGLIB REQUIRED IMPORTED_TARGET taglib)
target_link_libraries(tw_platform PRIVATE PkgConfig::TAGLIB)

# LAME ships no pkg-config file.
find_library(TW_LAME_LIBRARY mp3lame REQUIRED)
find_path(TW_LAME_INCLUDE lame/lame.h REQUIRED)
target_include_directories(tw_platform PRIVATE ${TW_LAME_INCLUDE})
target_link_libraries(tw_platform PRIVATE ${TW_LAME_LIBRARY})

# PortAudio's ALSA and JACK back ends print to standard error whenever they probe; with their
# headers at hand the capture routes that talk into its logging category instead.
pkg_check_modules(ALSA QUIET IMPORTED_TARGET alsa)
pkg_check_modules(JACK QUIET IMPORTED_TARGET jack)
if(ALSA_FOUND)
  target_link_libraries(tw_platform PRIVATE PkgConfig::ALSA)
  target_compile_definitions(tw_platform PRIVATE TW_HAVE_ALSA=1)
endif()
if(JACK_FOUND)
  target_link_libraries(tw_platform PRIVATE PkgConfig::JACK)
  target_compile_definitions(tw_platform PRIVATE TW_HAVE_JACK=1)
endif()

# FTP uploads, the HTTP notice and the page probe (libcurl, kept inside platform/net).
pkg_check_modules(CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(tw_platform PRIVATE PkgConfig::CURL)
# The embedded media player of the page "Плеер" (libmpv's client API, kept inside platform/audio).
pkg_check_modules(MPV REQUIRED IMPORTED_TARGET mpv)
target_link_libraries(tw_platform PRIVATE PkgConfig::MPV)
# The Icecast source connection (libshout, kept inside platform/net).
pkg_check_modules(SHOUT REQUIRED IMPORTED_TARGET shout)
target_link_libraries(tw_platform PRIVATE PkgConfig::SHOUT)
# HTTPS on the radio port (OpenSSL, kept inside platform/net).
pkg_check_modules(OPENSSL REQUIRED IMPORTED_TARGET libssl libcrypto)
target_link_libraries(tw_platform PRIVATE PkgConfig::OPENSSL)
