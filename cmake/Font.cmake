# The interface typeface, Jost Regular, is compiled into the plug-in as binary data.
set (QUENLAR_FONT_FILE "${QUENLAR_DEPS_DIR}/jost/Jost_400Regular.ttf")
set (QUENLAR_FONT_NOTICE "${QUENLAR_DEPS_DIR}/jost/OFL.txt")

if (NOT EXISTS "${QUENLAR_FONT_FILE}")
    message (FATAL_ERROR "The Jost font is missing from ${QUENLAR_FONT_FILE}: run scripts/setup.sh first")
endif ()

juce_add_binary_data (QuenlarFontData
    HEADER_NAME QuenlarFontData.h
    NAMESPACE QuenlarFontData
    SOURCES "${QUENLAR_FONT_FILE}")
set_target_properties (QuenlarFontData PROPERTIES POSITION_INDEPENDENT_CODE ON)
