# Lets a program outside the plug-in (a test, a benchmark) link the plug-in's shared code
# the way JUCE's own plug-in wrappers do: the JUCE modules are compiled once, into the
# shared code library, and consumers see their headers and settings without compiling them
# again.
function (quenlar_link_shared_code target)
    target_link_libraries (${target} PRIVATE Quenlar)
    target_include_directories (${target} PRIVATE $<TARGET_PROPERTY:Quenlar,INCLUDE_DIRECTORIES>)
    target_compile_definitions (${target} PRIVATE $<TARGET_PROPERTY:Quenlar,COMPILE_DEFINITIONS>)
endfunction ()
