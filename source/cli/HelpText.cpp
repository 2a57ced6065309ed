/*
 * Holds the fixed help and version texts that the console program prints. Each function returns
 * one whole text. measure and exportTracks substitute the host rates from HostRates::describe for
 * the word RATES each time they are called, and version adds the processor's versionString to the
 * program name. The texts state rules that the command code enforces, so a change to a command's
 * options, limits or exit statuses needs the matching change here.
 */
#include "cli/HelpText.h"

#include "cli/HostRates.h"

#include "engine/QuenlarAudioProcessor.h"

namespace HelpText
{
// The top-level help, shown for --help, -h, and help with no command. Its command list names the
// three subcommands that runCommand dispatches. Its exit-status table uses the values of the
// ExitStatus constants: success 0, someFilesFailed 1, usageError 2, exportedWithClipping 3. A new
// command or status needs a line here.
juce::String program()
{
    // Adjacent literals join into one string, converted to juce::String on return. The last line
    // has no "\n" because printResult adds the final newline.
    return "Usage: quenlar COMMAND [OPTIONS] FILE...\n"
           "\n"
           "Quenlar's loudness measurement and blind export, outside the plug-in.\n"
           "\n"
           "Commands:\n"
           "  measure   loudness figures, true peak and match gains of audio files\n"
           "  export    write files as a shuffled blind comparison (A.wav, B.wav, ...)\n"
           "  reveal    show the original name stored in exported files\n"
           "\n"
           "Options:\n"
           "  -h, --help     show this help; 'quenlar COMMAND --help' shows a command's\n"
           "  --version      show the version\n"
           "\n"
           "Results go to standard output, messages to standard error.\n"
           "\n"
           "Exit status:\n"
           "  0  success\n"
           "  1  some files failed (each is named with the reason), or the output could\n"
           "     not be written\n"
           "  2  usage error: the command line was not understood; nothing was done\n"
           "  3  export only: every file was written, but samples above full scale were\n"
           "     clipped (each such file is named with the count)";
}

// Shown for "quenlar measure --help". It lists --host-rate, --json and --curve, so an option added
// to or dropped from measure needs its line changed here as well.
juce::String measure()
{
    // The literal is wrapped in juce::String because a bare literal has no replace. replace swaps
    // every occurrence of RATES, so that word must appear nowhere else in the text.
    return juce::String ("Usage: quenlar measure [--host-rate HZ] [--json] [--curve FILE.csv] FILE...\n"
                         "\n"
                         "Measures each file exactly as the plug-in does after loading it into a host\n"
                         "running at HZ (default: each file's own rate): integrated loudness (LUFS, BS.1770),\n"
                         "true peak (dBTP), the loudest momentary (400 ms) and short-term (3 s) loudness,\n"
                         "the loudness range (LU, EBU Tech 3342) and the peak-to-loudness ratio (true peak\n"
                         "minus integrated). For two to ten files it also gives the gain each track gets\n"
                         "from 'Match LUFS' and the loudness they are matched to; a match needs two files\n"
                         "with a measurable loudness, leaves the others at 0 dB and raises no track by more\n"
                         "than 24 dB. A file of more than two channels plays, and is measured and matched,\n"
                         "as its ITU-R BS.775 stereo downmix; fileLoudness gives its own loudness with\n"
                         "every channel weighed as BS.1770 has it. A mono file plays on both outputs and\n"
                         "is measured as it is heard, as dual mono: about 3 dB above meters that count its\n"
                         "one channel once (-21.90 LUFS where they read -24.87). Files are measured in\n"
                         "parallel on all cores.\n"
                         "\n"
                         "Options:\n"
                         "  --host-rate HZ    the host's sample rate, RATES; tracks at\n"
                         "                    other rates are converted\n"
                         "  --json            JSON instead of a table: one entry per file as given, with\n"
                         "                    sampleRate, hostRate, channels, integratedLoudness, truePeak,\n"
                         "                    fileLoudness, momentaryMax, shortTermMax, loudnessRange, plr and\n"
                         "                    matchGainDb (null when not measurable), or error\n"
                         "  --curve FILE.csv  also write the short-term loudness over time, every 100 ms:\n"
                         "                    a column time_s (the end of each 3 s window) and one column\n"
                         "                    per file\n"
                         "  -h, --help        show this help")
        .replace ("RATES", HostRates::describe());
}

// Shown for "quenlar export --help". Its options are those in runExportCommand's table. Several
// sentences repeat rules checked there: --whole-tracks and --exact exclude each other, NAME may
// not start with a dot or hold control characters (problemWithName), the file count is capped at
// numSlots, FOLDER is created when missing (prepareFolder), the default rate is the highest of the
// files' own rates (highestOwnRate), and --seed drives both the row shuffle and the dither seed.
juce::String exportTracks()
{
    // The closing exit statuses 0 to 3 repeat the table in program(). The same RATES substitution
    // as in measure applies.
    return juce::String ("Usage: quenlar export --to FOLDER [--name NAME] [--host-rate HZ] [--seed N]\n"
                         "                      [--match] [--whole-tracks | --exact] [--show-key] FILE...\n"
                         "\n"
                         "Writes up to ten files into FOLDER as the plug-in's blind export does: in\n"
                         "shuffled rows, each as a 24-bit WAV named by its letter (A.wav, or NAME_A.wav),\n"
                         "carrying its original name inside for 'quenlar reveal'. Every file covers the\n"
                         "stretch where all tracks have audio, with a 10 ms fade at both ends, and is\n"
                         "dithered (TPDF) to the coarsest word length among the sources, so that neither\n"
                         "the samples, the lengths nor the sizes tell the files apart.\n"
                         "\n"
                         "Each file is written under a hidden temporary name and gets its letter name only\n"
                         "when complete. Existing files are never overwritten: the whole set then takes\n"
                         "the first free number (A2.wav, B2.wav, ...). Nothing is written outside FOLDER,\n"
                         "which is created when missing. Prints the written files in letter order, which\n"
                         "reveals nothing about the shuffle.\n"
                         "\n"
                         "Options:\n"
                         "  --to FOLDER      where the files go (required)\n"
                         "  --name NAME      put NAME_ before each letter (no leading dot, no control\n"
                         "                   characters)\n"
                         "  --host-rate HZ   the rate the files are written at, RATES\n"
                         "                   (default: the highest of the files' own rates)\n"
                         "  --seed N         shuffle and dither reproducibly: the same N and files give\n"
                         "                   the same rows and the same files\n"
                         "  --match          write every track at its 'Match LUFS' gain\n"
                         "  --whole-tracks   keep whole tracks, padded to the longest: the lengths may\n"
                         "                   tell which track is which\n"
                         "  --exact          exact samples (may reveal the source): no dither, no fade,\n"
                         "                   whole tracks, bit for bit\n"
                         "  --show-key       also print which file each letter holds\n"
                         "  -h, --help       show this help\n"
                         "\n"
                         "Exit status: 0 when every file was written as it is, 1 when a file failed, 2\n"
                         "for a usage error, 3 when every file was written but samples above full scale\n"
                         "were clipped (each such file is named with the count).")
        .replace ("RATES", HostRates::describe());
}

// Shown for "quenlar reveal --help". Its only option besides help is --key, and it lists no rates,
// so it stays a plain literal with no substitution.
juce::String reveal()
{
    return "Usage: quenlar reveal [--key ANSWERKEY] FILE...\n"
           "\n"
           "Prints the original name stored in each exported file, as FILE<tab>NAME.\n"
           "Sealed files need the answer key their export saved; a sealed file opens only\n"
           "with its own audio and letter, and a file its key does not list is named with\n"
           "a warning.\n"
           "\n"
           "Options:\n"
           "  --key FILE   the answer key of the export the files come from\n"
           "  -h, --help   show this help";
}

// The one line printed for --version.
juce::String version()
{
    // The first part is made a juce::String so that + joins text; two plain C strings cannot be
    // joined with +.
    return juce::String ("quenlar ") + QuenlarAudioProcessor::versionString;
}
} // namespace HelpText
