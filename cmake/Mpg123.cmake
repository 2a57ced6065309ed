# libmpg123 (MP3 decoding off Windows) comes from Debian's source package, built by
# scripts/fetch-mpg123.sh as a static library of position-independent code, since Debian
# ships it as a shared library only. Its headers are given to the one source file that
# includes them (source/engine), not to the shared code as a whole, whose framework sources
# would otherwise all be compiled again.
set (QUENLAR_MPG123_DIR "${QUENLAR_DEPS_DIR}/mpg123-1.31.2-1+deb12u1-install")

if (NOT EXISTS "${QUENLAR_MPG123_DIR}/lib/libmpg123.a")
    message (FATAL_ERROR "libmpg123 is missing from ${QUENLAR_MPG123_DIR}: run scripts/setup.sh first")
endif ()

add_library (QuenlarMpg123 STATIC IMPORTED)
set_target_properties (QuenlarMpg123 PROPERTIES IMPORTED_LOCATION "${QUENLAR_MPG123_DIR}/lib/libmpg123.a")
