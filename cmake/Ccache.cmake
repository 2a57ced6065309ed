# Compile through ccache where it is installed: a clean JUCE build is several minutes on a
# small machine, and the sanitizer builds compile the same sources again.
find_program (QUENLAR_CCACHE ccache)

if (QUENLAR_CCACHE)
    set (CMAKE_C_COMPILER_LAUNCHER "${QUENLAR_CCACHE}")
    set (CMAKE_CXX_COMPILER_LAUNCHER "${QUENLAR_CCACHE}")
endif ()
