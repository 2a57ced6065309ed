# libsodium comes from Debian's source package, built by scripts/fetch-libsodium.sh as a
# static library of position-independent code (Debian's own static library is not, so it
# cannot go into the plug-in's shared module). The plug-in then needs nothing more at run time.
set (QUENLAR_SODIUM_DIR "${QUENLAR_DEPS_DIR}/libsodium-1.0.18-1+deb12u1-install")

if (NOT EXISTS "${QUENLAR_SODIUM_DIR}/lib/libsodium.a")
    message (FATAL_ERROR "libsodium is missing from ${QUENLAR_SODIUM_DIR}: run scripts/setup.sh first")
endif ()

add_library (QuenlarSodium STATIC IMPORTED)
set_target_properties (QuenlarSodium PROPERTIES
    IMPORTED_LOCATION "${QUENLAR_SODIUM_DIR}/lib/libsodium.a"
    INTERFACE_INCLUDE_DIRECTORIES "${QUENLAR_SODIUM_DIR}/include")
