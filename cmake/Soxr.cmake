# libsoxr (rate conversion) comes from Debian's source package, built by scripts/fetch-soxr.sh
# as a static library of position-independent code, since Debian ships it as a shared library
# only. Its header is given to the one source file that includes it (source/engine), not to
# the shared code as a whole, whose framework sources would otherwise all be compiled again.
set (QUENLAR_SOXR_DIR "${QUENLAR_DEPS_DIR}/libsoxr-0.1.3-4-install")

if (NOT EXISTS "${QUENLAR_SOXR_DIR}/lib/libsoxr.a")
    message (FATAL_ERROR "libsoxr is missing from ${QUENLAR_SOXR_DIR}: run scripts/setup.sh first")
endif ()

add_library (QuenlarSoxr STATIC IMPORTED)
set_target_properties (QuenlarSoxr PROPERTIES
    IMPORTED_LOCATION "${QUENLAR_SOXR_DIR}/lib/libsoxr.a"
    INTERFACE_LINK_LIBRARIES m)
