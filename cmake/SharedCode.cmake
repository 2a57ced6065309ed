# Lets a program outside the plug-in (a test, a benchmark) link the plug-in's shared code
# the way JUCE's own plug-in wrappers do: the JUCE modules are compiled once, into the
# shared code library, and consumers see their headers and settings without compiling them
# again.
function (quenlar_link_shared_code target)
    target_link_libraries (${target} PRIVATE Quenlar)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:Quenlar,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:Quenlar,COMPILE_DEFINITIONS>)
endfunction ()

# The same for the Insert's shared code.
function (quenlar_link_insert_code target)
    target_link_libraries (${target} PRIVATE QuenlarInsert)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:QuenlarInsert,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:QuenlarInsert,COMPILE_DEFINITIONS>)
endfunction ()

# The settings, definitions and links that every plug-in's shared code library takes; the
# JUCE modules it compiles are named after the target.
#   quenlar_shared_code_settings (target module...)
function (quenlar_shared_code_settings target)
    target_include_directories (${target} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")

    target_compile_definitions (${target}
        PUBLIC
            JUCE_WEB_BROWSER=0
            JUCE_USE_CURL=1
            JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
            JUCE_VST3_CAN_REPLACE_VST2=0
            JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS=0
            JUCE_DISPLAY_SPLASH_SCREEN=0
            JUCE_USE_FLAC=1
            JUCE_USE_OGGVORBIS=1
            $<$<NOT:$<PLATFORM_ID:Windows>>:JUCE_USE_MP3AUDIOFORMAT=1>
            $<$<PLATFORM_ID:Windows>:JUCE_USE_WINDOWS_MEDIA_FORMAT=1>
            QUENLAR_SITE_HOST="${QUENLAR_SITE_HOST}")

    target_link_libraries (${target}
        PRIVATE
            QuenlarFontData
            ${ARGN}
        PUBLIC
            PkgConfig::QUENLAR_SYSTEM_LIBS
            juce::juce_recommended_config_flags
            juce::juce_recommended_warning_flags)

    # The font data's header must be visible to the shared code and to the tests.
    target_include_directories (${target} PUBLIC $<TARGET_PROPERTY:QuenlarFontData,INTERFACE_INCLUDE_DIRECTORIES>)
endfunction ()
