# Compile through ccache where it is installed: a clean JUCE build is several minutes on a
# small machine, and the sanitizer builds compile the same sources again. Paths are hashed
# relative to the source tree, so separate checkouts share the cache. The launcher is one
# generated script because JUCE hands the launcher on to its helper tool's build as a
# single path.
find_program (QUENLAR_CCACHE ccache)

if (QUENLAR_CCACHE)
    set (quenlar_launcher "${CMAKE_BINARY_DIR}/ccache-launcher.sh")
    file (WRITE "${quenlar_launcher}.in"
        "#!/bin/sh\n"
        "export CCACHE_BASEDIR='${CMAKE_SOURCE_DIR}'\n"
        "export CCACHE_NOHASHDIR=true\n"
        "export CCACHE_SLOPPINESS=pch_defines,time_macros\n"
        "exec '${QUENLAR_CCACHE}' \"$@\"\n")
    file (COPY_FILE "${quenlar_launcher}.in" "${quenlar_launcher}" ONLY_IF_DIFFERENT)
    file (CHMOD "${quenlar_launcher}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                                  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set (CMAKE_C_COMPILER_LAUNCHER "${quenlar_launcher}")
    set (CMAKE_CXX_COMPILER_LAUNCHER "${quenlar_launcher}")
endif ()
