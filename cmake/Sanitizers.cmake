# Sanitizer builds apply to everything compiled in the tree (JUCE's modules included), so
# that reports point into whichever code misbehaves.
if (QUENLAR_SANITIZE STREQUAL "address")
    set (quenlar_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all
                                 -fno-omit-frame-pointer)
elseif (QUENLAR_SANITIZE STREQUAL "thread")
    set (quenlar_sanitizer_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif (NOT QUENLAR_SANITIZE STREQUAL "")
    message (FATAL_ERROR "QUENLAR_SANITIZE must be empty, 'address' or 'thread'")
endif ()

if (quenlar_sanitizer_flags)
    if (QUENLAR_BUILD_FUZZERS)
        list (APPEND quenlar_sanitizer_flags -fsanitize=fuzzer-no-link)
    endif ()
    add_compile_options (${quenlar_sanitizer_flags})
    add_link_options (${quenlar_sanitizer_flags})
endif ()
