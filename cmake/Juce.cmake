# JUCE comes from Debian's source package, unpacked (with Debian's patches) by
# scripts/fetch-juce.sh into the git-ignored dependency folder. Debian's JUCE uses the
# system's codec and image libraries instead of bundled copies, so those are linked here.
set (QUENLAR_DEPS_DIR "${CMAKE_CURRENT_SOURCE_DIR}/.deps" CACHE PATH "Where the setup script keeps fetched dependencies")
set (QUENLAR_JUCE_DIR "${QUENLAR_DEPS_DIR}/juce-8.0.6+ds-2")

if (NOT EXISTS "${QUENLAR_JUCE_DIR}/CMakeLists.txt")
    message (FATAL_ERROR "JUCE is missing from ${QUENLAR_JUCE_DIR}: run scripts/setup.sh first")
endif ()

add_subdirectory ("${QUENLAR_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce" EXCLUDE_FROM_ALL)

find_package (PkgConfig REQUIRED)
pkg_check_modules (QUENLAR_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
    flac vorbis vorbisenc vorbisfile ogg libjpeg libpng zlib libcurl)
