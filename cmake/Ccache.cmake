# Compile through ccache where it is installed: a clean JUCE build is several minutes on a
# small machine, and the sanitizer builds compile the same sources again. Paths are hashed
# relative to the source tree, so separate checkouts share the cache.
find_program (QUENLAR_CCACHE ccache)

if (QUENLAR_CCACHE)
    set (quenlar_launcher "${CMAKE_COMMAND}" -E env "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
                          CCACHE_NOHASHDIR=true "CCACHE_SLOPPINESS=pch_defines,time_macros"
                          "${QUENLAR_CCACHE}")
    set (CMAKE_C_COMPILER_LAUNCHER ${quenlar_launcher})
    set (CMAKE_CXX_COMPILER_LAUNCHER ${quenlar_launcher})
endif ()
