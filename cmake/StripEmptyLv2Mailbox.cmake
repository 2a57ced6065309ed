# Removes the author mailbox line that JUCE's LV2 manifest writer emits even when no company
# e-mail is given: an empty `foaf:mbox <>` resolves against the file's own address, and LV2
# hosts then list the bundle's dsp.ttl as the author's e-mail.
#   cmake -DTTL_FILE=<bundle>/dsp.ttl -P StripEmptyLv2Mailbox.cmake
if (NOT EXISTS "${TTL_FILE}")
    message (FATAL_ERROR "No LV2 description at '${TTL_FILE}'")
endif ()

file (READ "${TTL_FILE}" description)
string (REGEX REPLACE "[ \t]*foaf:mbox <> ;[ \t]*\r?\n" "" stripped "${description}")

if (NOT stripped STREQUAL description)
    file (WRITE "${TTL_FILE}" "${stripped}")
endif ()
