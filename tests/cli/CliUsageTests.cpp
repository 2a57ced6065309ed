// The console program's command line: help, version and usage errors.
#include "CliRun.h"
#include "engine/QuenlarAudioProcessor.h"
#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// One refused command line. It holds a label that becomes the test name, the arguments, in which
// FOLDER is replaced by a path inside the test's folder, and a piece of text that the single error
// line must contain.
struct UsageCase
{
    const char* label;
    std::vector<const char*> arguments;
    const char* mentions;
};

// Lets googletest print a case by its label when it fails.
std::ostream& operator<< (std::ostream& stream, const UsageCase& c)
{
    return stream << c.label;
}

class UsageError : public testing::TestWithParam<UsageCase>
{
};
} // namespace

TEST_P (UsageError, ExitsWithTwoAndOneLineSayingWhat)
{
    const TemporaryFolder folder;
    juce::StringArray arguments;

    // FOLDER becomes the path of an "out" entry that does not exist yet, so the last check can
    // tell whether anything was written there.
    for (const auto* argument : GetParam().arguments)
        arguments.add (juce::String (argument).replace ("FOLDER", folder.file ("out").getFullPathName()));

    // The working folder is the empty temporary folder, so a relative name such as a.wav names no
    // file. Exit status 2, not the 1 a missing file gives, shows that the command line itself was
    // refused.
    const auto run = runCli (arguments, folder.folder());
    EXPECT_EQ (run.exitStatus, 2);
    EXPECT_TRUE (run.out.isEmpty()) << run.out;
    // Exactly one line, counted after trailing blank lines are dropped.
    ASSERT_EQ (run.errLines().size(), 1) << run.err;
    EXPECT_TRUE (run.err.contains (GetParam().mentions)) << run.err;

    // A refused command line writes nothing.
    EXPECT_FALSE (folder.file ("out").exists());
}

// The name generator uses each label as the test name, so labels must be unique and made of
// letters, digits and underscores. The rate cases probe both ends of the accepted range, 8000 to
// 384000 Hz: 7999 and 384000.5 lie just outside it. 1e6 and -48000 are out of range too, and each
// refused value must be echoed as typed.
INSTANTIATE_TEST_SUITE_P (
    CommandLines, UsageError,
    testing::Values (UsageCase{"no_command", {}, "no command"},
                     UsageCase{"unknown_command", {"analyse", "a.wav"}, "unknown command 'analyse'"},
                     UsageCase{"unknown_program_option", {"--frobnicate"}, "--frobnicate"},
                     UsageCase{"measure_without_files", {"measure", "--json"}, "no file"},
                     UsageCase{"measure_unknown_option", {"measure", "--loud", "a.wav"}, "--loud"},
                     UsageCase{"measure_rate_not_a_number", {"measure", "--host-rate", "fast", "a.wav"}, "fast"},
                     UsageCase{"measure_rate_zero", {"measure", "--host-rate=0", "a.wav"}, "--host-rate"},
                     UsageCase{"measure_rate_missing", {"measure", "a.wav", "--host-rate"}, "needs a value"},
                     UsageCase{"measure_rate_a_megahertz", {"measure", "--host-rate", "1000000", "a.wav"}, "from 8000 to 384000 Hz, not '1000000'"},
                     UsageCase{"measure_rate_just_above", {"measure", "--host-rate=384000.5", "a.wav"}, "from 8000 to 384000 Hz, not '384000.5'"},
                     UsageCase{"measure_rate_just_below", {"measure", "--host-rate", "7999", "a.wav"}, "from 8000 to 384000 Hz, not '7999'"},
                     UsageCase{"export_rate_a_megahertz", {"export", "--to", "FOLDER", "--host-rate", "1e6", "a.wav"}, "from 8000 to 384000 Hz, not '1e6'"},
                     UsageCase{"export_rate_negative", {"export", "--to", "FOLDER", "--host-rate=-48000", "a.wav"}, "from 8000 to 384000 Hz"},
                     UsageCase{"export_without_folder", {"export", "a.wav"}, "--to"},
                     UsageCase{"export_seed_not_a_number", {"export", "--to", "FOLDER", "--seed", "1.5", "a.wav"}, "1.5"},
                     UsageCase{"export_more_than_ten_rows", {"export", "--to", "FOLDER", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, "at most 10"},
                     UsageCase{"export_flag_with_value", {"export", "--to", "FOLDER", "--match=yes", "a.wav"}, "takes no value"},
                     UsageCase{"reveal_without_files", {"reveal"}, "no file"}),
    [] (const testing::TestParamInfo<UsageCase>& testInfo)
    { return std::string (testInfo.param.label); });

TEST (CliUsage, HelpForTheProgramAndEachCommandGoesToStandardOutput)
{
    // Each case pairs a way of asking for help (--help, -h, help COMMAND, COMMAND -h) with the
    // text the output must start with.
    const std::vector<std::pair<juce::StringArray, juce::String>> cases{
        {{"--help"}, "Usage: quenlar COMMAND"},
        {{"-h"}, "Usage: quenlar COMMAND"},
        {{"measure", "--help"}, "Usage: quenlar measure"},
        {{"help", "export"}, "Usage: quenlar export"},
        {{"export", "-h"}, "Usage: quenlar export"},
        {{"reveal", "--help"}, "Usage: quenlar reveal"},
    };

    for (const auto& [arguments, start] : cases)
    {
        const auto run = runCli (arguments);
        EXPECT_EQ (run.exitStatus, 0) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run.out.startsWith (start)) << run.out;
        EXPECT_TRUE (run.err.isEmpty()) << run.err;
    }
}

TEST (CliUsage, HelpNamesTheAcceptedRatesAndEveryExitStatus)
{
    const auto program = runCli ({"--help"}).out;

    // Each exit status appears on its own line in the help text, indented two spaces, with two
    // spaces after the number.
    for (const auto* status : {"  0  success", "  1  some files failed", "  2  usage error", "  3  export only"})
        EXPECT_TRUE (program.contains (status)) << status << "\n"
                                                << program;

    for (const auto* command : {"measure", "export"})
    {
        const auto help = runCli ({command, "--help"}).out;
        EXPECT_TRUE (help.contains ("--host-rate HZ") && help.contains ("8000 to 384000 Hz")) << help;
    }

    EXPECT_TRUE (runCli ({"export", "--help"}).out.contains ("3 when every file was written but samples above full scale"));
    EXPECT_TRUE (runCli ({"measure", "--help"}).out.contains ("as dual mono"));
}

TEST (CliUsage, TheRatesAtEitherEndAreAccepted)
{
    const TemporaryFolder folder;
    const auto track = folder.file ("take.wav");
    // A real WAV file, so that measuring succeeds and the test is only about the rate.
    ASSERT_TRUE (writeWavFile (track, makeSine (2, 48000, 48000.0, 440.0, 0.25f), 48000.0));

    // 8000 and 384000 are the lowest and highest accepted rates. Each must be accepted and
    // reported back in the JSON as hostRate, written as given.
    for (const auto* rate : {"8000", "384000"})
    {
        const auto run = runCli ({"measure", "--json", "--host-rate", rate, track.getFullPathName()});
        EXPECT_EQ (run.exitStatus, 0) << rate << run.err;
        EXPECT_TRUE (run.out.contains ("\"hostRate\": " + juce::String (rate))) << run.out;
    }
}

TEST (CliUsage, VersionIsThePluginsVersion)
{
    const auto run = runCli ({"--version"});
    EXPECT_EQ (run.exitStatus, 0);
    // The whole standard output must be this one line, newline included.
    EXPECT_EQ (run.out, juce::String ("quenlar ") + QuenlarAudioProcessor::versionString + "\n");
}

TEST (CliUsage, AFileNamedLikeAnOptionCanFollowTheEndOfOptions)
{
    const TemporaryFolder folder;
    // After "--", the word --json is taken as a file name. The folder is empty, so measuring it
    // fails with status 1 and the error names the missing file.
    const auto run = runCli ({"measure", "--", "--json"}, folder.folder());
    EXPECT_EQ (run.exitStatus, 1);
    EXPECT_TRUE (run.err.contains ("--json: no such file")) << run.err;
}

TEST (CliUsage, OutputThatCannotBeWrittenExitsWithOne)
{
    const TemporaryFolder folder;
    const auto track = folder.file ("take.wav");
    juce::AudioBuffer<float> audio (2, 48000);
    // A fixed seed makes the noise, and so the file, the same on every run. The samples lie from
    // -0.1 to 0.1.
    juce::Random random (3);

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample (channel, i, random.nextFloat() * 0.2f - 0.1f);

    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (track), 48000.0, 2, 24, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
    }

    // On Linux, writes to /dev/full fail for lack of space, so each command below finds its
    // standard output unwritable.
    const juce::File full ("/dev/full");
    const auto errors = folder.file ("err");

    // An exported file, so that reveal has a name to print.
    const auto exported = folder.file ("export");
    // The export into this folder is expected to produce A.wav, which the reveal command below
    // reads.
    ASSERT_EQ (runCli ({"export", "--to", exported.getFullPathName(), track.getFullPathName()}).exitStatus, 0);

    const std::vector<juce::StringArray> commands = {
        {"measure", track.getFullPathName()},
        {"measure", "--json", track.getFullPathName()},
        {"reveal", exported.getChildFile ("A.wav").getFullPathName()},
        {"--help"},
        {"--version"},
        {"export", "--help"},
    };

    for (const auto& arguments : commands)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        // Standard error goes to an ordinary file, so only the failed write to standard output can
        // account for status 1.
        const auto child = startCli (arguments, full, errors);
        ASSERT_NE (child, 0);
        EXPECT_EQ (waitForCli (child), 1);
    }

    // Standard error full too: still no success.
    const auto child = startCli ({"measure", track.getFullPathName()}, full, full);
    ASSERT_NE (child, 0);
    EXPECT_EQ (waitForCli (child), 1);
}
