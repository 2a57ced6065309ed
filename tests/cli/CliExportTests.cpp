// `quenlar export` and `quenlar reveal` against the plug-in's own blind export.
#include "CliFixtures.h"
#include "CliRun.h"
#include "engine/RowOrder.h"
#include "exportfile/AnswerKey.h"
#include "export/BlindExport.h"
#include "exportfile/SealedName.h"
#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
// The sample rate every fixture track is written at and every plug-in-side processor is prepared
// at, so the CLI's export and the plug-in's export start from the same audio at the same host
// rate.
constexpr double rate = 48000.0;

// Owns a temporary folder of generated WAV takes named take1, take2 and so on. The folder lives as
// long as the struct, so the files stay readable for the whole test.
struct Tracks
{
    TemporaryFolder sources;
    juce::Array<juce::File> files;

    // Take i+1 gets level 1/(i+1) and seed i+1. It is mono for the first take and stereo for the
    // rest, and lasts 1.0 + 0.5*i seconds. Three tracks therefore give 1.0, 1.5 and 2.0 s at
    // levels 1, 0.5 and 0.333, so the takes differ in loudness, channel count and length.
    explicit Tracks (int count)
    {
        for (int i = 0; i < count; ++i)
            files.add (writeTrack (sources.folder(), "take" + juce::String (i + 1), Codec::wav, rate,
                                   1.0f / (float) (i + 1), i + 1, i == 0 ? 1 : 2, 1.0 + 0.5 * i));
    }

    // Full paths in the order the files were written. With fewer than ten takes in one folder this
    // is also sorted order, which the reveal test relies on when it compares a sorted list against
    // it.
    juce::StringArray paths() const
    {
        juce::StringArray result;

        for (const auto& file : files)
            result.add (file.getFullPathName());

        return result;
    }
};

// Builds `export --to FOLDER`, then the options, then the input files. Every test therefore passes
// its options before the inputs, in the same order.
juce::StringArray exportArguments (const juce::File& folder, const juce::StringArray& options, const juce::StringArray& files)
{
    juce::StringArray arguments{"export", "--to", folder.getFullPathName()};
    arguments.addArray (options);
    arguments.addArray (files);
    return arguments;
}

/** The files the plug-in's export writes for these tracks, shuffled and dithered with the
    seed, into the folder. */
void exportLikeThePlugin (const juce::Array<juce::File>& files, int64_t seed, bool match, const juce::String& name,
                          const juce::File& folder, ExportSamples samples)
{
    // Loads the files into slots 0, 1, ... in order, as the CLI receives them. A failing ASSERT
    // inside this void helper only returns from the helper; the calling test goes on, so later
    // assertions there report the consequences.
    auto processor = loadLikeThePlugin (rate, files);
    ASSERT_NE (processor, nullptr);

    if (match)
    {
        ASSERT_TRUE (matchLikeThePlugin (*processor));
    }

    // The row order starts empty, and shuffleRows fills it from a Random seeded with the same
    // number the CLI gets through --seed. Both sides should therefore draw the same permutation of
    // letters.
    std::vector<int> rowOrder;
    juce::Random random (seed);
    RowOrder::shuffleRows (rowOrder, *processor, random);

    ExportRequest request{folder, rowOrder, name};
    request.samples = samples;
    // The same seed also drives the dither, reinterpreted as unsigned. The noise added to the
    // plug-in's files must therefore be the same noise the CLI adds.
    request.ditherSeed = (uint64_t) seed;
    // Every loaded track must be written, so the count of written files equals the number of input
    // files.
    ASSERT_EQ (runExport (*processor, request).written, files.size());
}

// Names of files and directories directly inside the folder, without recursing. They are sorted
// case-sensitively, so comparisons don't depend on the order the file system lists them.
juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (file.getFileName());

    names.sort (false);
    return names;
}

// Parameterised on whether --match is passed to the CLI and matchLikeThePlugin is run on the
// plug-in side.
class ExportMatchesThePlugin : public testing::TestWithParam<bool>
{
};
} // namespace

TEST_P (ExportMatchesThePlugin, WritesTheSameFilesByteForByte)
{
    const auto match = GetParam();
    const Tracks tracks (3);

    // Each CLI option is paired with the ExportSamples mode the plug-in request must use. nullptr
    // means no option at all, which must give the common-span default.
    const std::pair<const char*, ExportSamples> modes[] = {
        {nullptr, ExportSamples::commonSpan},
        {"--whole-tracks", ExportSamples::wholeTracks},
        {"--exact", ExportSamples::exact},
    };

    for (const auto& [option, samples] : modes)
    {
        SCOPED_TRACE (option != nullptr ? option : "the common span");
        // A fresh output folder for each mode, so files from an earlier mode can't collide with
        // this mode's Mix_A, Mix_B and Mix_C.
        const TemporaryFolder output;
        const auto ours = output.file ("cli");
        const auto plugin = output.file ("plugin");

        juce::StringArray options{"--seed", "1234", "--name", "Mix"};

        if (match)
            options.add ("--match");

        if (option != nullptr)
            options.add (option);

        // The "cli" subfolder doesn't exist yet, so the export is expected to create the folder it
        // is given.
        const auto run = runCli (exportArguments (ours, options, tracks.paths()));
        ASSERT_EQ (run.exitStatus, 0) << run.err;

        // The other options say what they may give away; the blind default says nothing.
        EXPECT_EQ (run.err.isEmpty(), option == nullptr) << run.err;

        exportLikeThePlugin (tracks.files, 1234, match, "Mix", plugin, samples);

        // Three tracks give the letters A to C, each prefixed with the --name value and an
        // underscore.
        const juce::StringArray expected{"Mix_A.wav", "Mix_B.wav", "Mix_C.wav"};
        ASSERT_EQ (fileNamesIn (ours), expected);
        ASSERT_EQ (fileNamesIn (plugin), expected);

        for (const auto& name : expected)
        {
            juce::MemoryBlock cli, reference;
            ASSERT_TRUE (ours.getChildFile (name).loadFileAsData (cli));
            ASSERT_TRUE (plugin.getChildFile (name).loadFileAsData (reference));
            // Byte-for-byte equality with the plug-in's file, and the same size as Mix_A in every
            // mode. This holds even though the takes are 1.0, 1.5 and 2.0 s long, so no file's
            // length gives away its source.
            EXPECT_TRUE (cli == reference) << name;
            EXPECT_EQ (ours.getChildFile (name).getSize(), ours.getChildFile ("Mix_A.wav").getSize()) << name;
        }

        // Only the written files, in letter order: nothing that tells which track is which.
        EXPECT_EQ (run.outLines(), (juce::StringArray{ours.getChildFile ("Mix_A.wav").getFullPathName(),
                                                      ours.getChildFile ("Mix_B.wav").getFullPathName(),
                                                      ours.getChildFile ("Mix_C.wav").getFullPathName()}));
    }
}

// testing::Bool runs the suite with false and then true, named "unmatched" and "matched".
INSTANTIATE_TEST_SUITE_P (MatchedAndUnmatched, ExportMatchesThePlugin, testing::Bool(),
                          [] (const testing::TestParamInfo<bool>& testInfo)
                          { return testInfo.param ? "matched" : "unmatched"; });

TEST (CliExport, ExportThenRevealGivesBackEveryOriginalName)
{
    const Tracks tracks (4);
    const TemporaryFolder output;

    // With --show-key, each stdout line is expected as a letter column and a source path column,
    // split by a tab.
    const auto exported = runCli (exportArguments (output.folder(), {"--show-key"}, tracks.paths()));
    ASSERT_EQ (exported.exitStatus, 0) << exported.err;

    const auto key = exported.outLines();
    ASSERT_EQ (key.size(), 4);
    juce::StringArray letters, sources;

    for (const auto& line : key)
    {
        letters.add (line.upToFirstOccurrenceOf ("\t", false, false));
        sources.add (line.fromFirstOccurrenceOf ("\t", false, false));
    }

    // The key lines come in letter order, which is shuffled relative to the inputs. The source
    // column is therefore compared only after sorting.
    auto sortedSources = sources;
    sortedSources.sort (false);
    EXPECT_EQ (sortedSources, tracks.paths());

    juce::StringArray revealArguments{"reveal"};
    revealArguments.addArray (letters);
    // The letters from the key are fed straight back to reveal, without a working folder.
    const auto revealed = runCli (revealArguments);
    ASSERT_EQ (revealed.exitStatus, 0) << revealed.err;

    const auto names = revealed.outLines();
    ASSERT_EQ (names.size(), 4);

    // Reveal must answer in argument order, giving each source by its file name only, not its full
    // path.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (names[i], letters[i] + "\t" + juce::File (sources[i]).getFileName());
}

TEST (CliExport, TheSameSeedGivesTheSameRowsAndTheSameFiles)
{
    const Tracks tracks (5);
    const TemporaryFolder output;
    CliRun runs[2];

    for (int i = 0; i < 2; ++i)
    {
        // A negative seed must be accepted. Each run writes into its own subfolder, run0 or run1.
        runs[i] = runCli (exportArguments (output.file ("run" + juce::String (i)), {"--seed", "-77", "--show-key"}, tracks.paths()));
        ASSERT_EQ (runs[i].exitStatus, 0) << runs[i].err;
    }

    // Cuts each line after its last '/', so lines that name different output folders compare
    // equal. Source paths in the key column shrink to file names the same way.
    auto withoutFolder = [] (juce::StringArray lines)
    {
        for (auto& line : lines)
            line = line.fromLastOccurrenceOf ("/", false, false);

        return lines;
    };

    EXPECT_EQ (withoutFolder (runs[0].outLines()), withoutFolder (runs[1].outLines()));

    for (const auto& name : fileNamesIn (output.file ("run0")))
    {
        juce::MemoryBlock first, second;
        ASSERT_TRUE (output.file ("run0").getChildFile (name).loadFileAsData (first));
        ASSERT_TRUE (output.file ("run1").getChildFile (name).loadFileAsData (second));
        EXPECT_TRUE (first == second) << name;
    }
}

TEST (CliExport, AFileThatFailsLeavesTheOthersWrittenWithoutAGap)
{
    const Tracks tracks (2);
    const TemporaryFolder output;

    // A missing file sits between two real ones. No --name is given, so the files are plain
    // letters, and the two that load must still be A and B with no letter skipped.
    const auto run = runCli (exportArguments (output.folder(), {"--seed", "3"}, {tracks.paths()[0], "no-such-take.wav", tracks.paths()[1]}));
    // One failed input makes the whole run exit with 1, with exactly one error line naming that
    // input.
    EXPECT_EQ (run.exitStatus, 1);
    ASSERT_EQ (run.errLines().size(), 1) << run.err;
    EXPECT_TRUE (run.err.contains ("no-such-take.wav: no such file")) << run.err;
    EXPECT_EQ (fileNamesIn (output.folder()), (juce::StringArray{"A.wav", "B.wav"}));
}

TEST (CliExport, AnExportThatClippedWritesEveryFileAndExitsWithThree)
{
    // A floating-point source above full scale cannot fit the 24-bit files.
    const TemporaryFolder sources;
    const auto hot = sources.file ("hot.wav");
    const auto calm = sources.file ("calm.wav");
    // 32-bit WAV sines at amplitude 1.5 and 0.25. Only the first exceeds full scale, so only it
    // can clip when written as 24-bit.
    ASSERT_TRUE (writeWavFile (hot, makeSine (2, 2 * 48000, rate, 100.0, 1.5f), rate, 32));
    ASSERT_TRUE (writeWavFile (calm, makeSine (2, 2 * 48000, rate, 100.0, 0.25f), rate, 32));

    const TemporaryFolder output;
    const auto run = runCli (exportArguments (output.folder(), {"--seed", "4"}, {hot.getFullPathName(), calm.getFullPathName()}));
    // Status 3 marks clipping, yet both files must still be written and printed, with a single
    // warning line.
    EXPECT_EQ (run.exitStatus, 3) << run.err;
    EXPECT_EQ (fileNamesIn (output.folder()), (juce::StringArray{"A.wav", "B.wav"}));
    EXPECT_EQ (run.outLines().size(), 2) << run.out;
    ASSERT_EQ (run.errLines().size(), 1) << run.err;
    EXPECT_TRUE (run.err.contains ("samples above full scale clipped")) << run.err;

    // A file that failed as well outweighs the clipping.
    const TemporaryFolder second;
    // Same inputs plus a missing file, with no seed: the failure's status 1 must win over the
    // clipping's 3.
    const auto failed = runCli (exportArguments (second.folder(), {}, {hot.getFullPathName(), "missing.wav", calm.getFullPathName()}));
    EXPECT_EQ (failed.exitStatus, 1) << failed.err;
}

TEST (CliExport, NeverWritesOutsideTheFolderItIsGiven)
{
    const Tracks tracks (2);
    const TemporaryFolder output;
    // Two folder levels that don't exist yet. The export must create them and put its files in the
    // innermost one.
    const auto target = output.file ("inside").getChildFile ("deeper");

    // Separators and ".." inside the name; a leading dot is refused outright (see below).
    const auto run = runCli (exportArguments (target, {"--name", "up/../../../escape/x:y"}, tracks.paths()));
    ASSERT_EQ (run.exitStatus, 0) << run.err;

    // Only "inside/deeper" may appear. Nothing written through the separators or ".." in the name
    // may land beside or above the target.
    EXPECT_EQ (fileNamesIn (output.folder()), (juce::StringArray{"inside"}));
    EXPECT_EQ (fileNamesIn (output.file ("inside")), (juce::StringArray{"deeper"}));

    const auto written = fileNamesIn (target);
    ASSERT_EQ (written.size(), 2);

    // Each printed path must sit directly in the target, not in any subfolder the name could form.
    for (const auto& line : run.outLines())
        EXPECT_EQ (juce::File (line).getParentDirectory(), target) << line;
}

TEST (CliExport, ExportingTwiceIntoOneFolderKeepsTheFirstFiles)
{
    const Tracks tracks (2);
    const TemporaryFolder output;

    ASSERT_EQ (runCli (exportArguments (output.folder(), {"--seed", "1"}, tracks.paths())).exitStatus, 0);
    juce::MemoryBlock first;
    ASSERT_TRUE (output.file ("A.wav").loadFileAsData (first));

    // A second export with another seed into the same folder must not overwrite. It adds A2 and
    // B2, and A.wav keeps its bytes from the first run.
    const auto second = runCli (exportArguments (output.folder(), {"--seed", "2"}, tracks.paths()));
    ASSERT_EQ (second.exitStatus, 0) << second.err;

    EXPECT_EQ (fileNamesIn (output.folder()), (juce::StringArray{"A.wav", "A2.wav", "B.wav", "B2.wav"}));
    juce::MemoryBlock after;
    ASSERT_TRUE (output.file ("A.wav").loadFileAsData (after));
    EXPECT_TRUE (first == after);
}

TEST (CliReveal, NamesEveryFileWithoutAStoredNameAndGoesOnWithTheRest)
{
    const Tracks tracks (1);
    const TemporaryFolder output;
    ASSERT_EQ (runCli (exportArguments (output.folder(), {}, tracks.paths())).exitStatus, 0);

    // Run in the export folder so the relative "A.wav" resolves. The source take carries no stored
    // name, and nothing.wav doesn't exist.
    const auto run = runCli ({"reveal", tracks.paths()[0], "A.wav", "nothing.wav"}, output.folder());
    // Two of three arguments fail, so the status is 1. A.wav is still revealed, and the errors
    // come in argument order.
    EXPECT_EQ (run.exitStatus, 1);
    EXPECT_EQ (run.outLines(), (juce::StringArray{"A.wav\ttake1.wav"}));

    const auto errors = run.errLines();
    ASSERT_EQ (errors.size(), 2) << run.err;
    EXPECT_TRUE (errors[0].endsWith (tracks.paths()[0] + ": no stored name found")) << errors[0];
    EXPECT_TRUE (errors[1].endsWith ("nothing.wav: no such file")) << errors[1];
}

TEST (CliExport, AKilledExportLeavesNoLetterFileOfTheFileItWasWriting)
{
    // Long tracks, so that each file takes a while to write.
    TemporaryFolder sources;
    juce::StringArray paths;

    for (int i = 0; i < 3; ++i)
        paths.add (writeTrack (sources.folder(), "long" + juce::String (i + 1), Codec::wav, rate, 0.5f, i + 1, 2, 60.0).getFullPathName());

    const TemporaryFolder output;
    const auto folder = output.file ("export");
    // Starts the CLI in the background, with stdout and stderr redirected to files. A returned id
    // of 0 means it could not be started.
    const auto child = startCli (exportArguments (folder, {"--seed", "5"}, paths), output.file ("out"), output.file ("err"));
    ASSERT_NE (child, 0);

    // Killed while a later file is written under its temporary name, the first one finished.
    const auto start = juce::Time::getMillisecondCounter();
    auto caught = false;

    // Polls every millisecond, for up to two minutes, for the moment one letter file is finished
    // and another is still a .part temporary.
    while (! caught && juce::Time::getMillisecondCounter() - start < 120000)
    {
        caught = ! folder.findChildFiles (juce::File::findFiles, false, "*.part", juce::File::FollowSymlinks::no).isEmpty() && ! folder.findChildFiles (juce::File::findFiles, false, "*.wav", juce::File::FollowSymlinks::no).isEmpty();

        if (! caught)
            juce::Thread::sleep (1);
    }

    ::kill (child, SIGKILL);
    // A process killed by a signal is expected to report 128 plus the signal number.
    EXPECT_EQ (waitForCli (child), 128 + SIGKILL);
    ASSERT_TRUE (caught) << "the export ended before it could be killed";

    const auto temporaries = folder.findChildFiles (juce::File::findFiles, false, "*.part", juce::File::FollowSymlinks::no);
    // If no .part survives, the kill fell between two files, and the check below would prove
    // nothing.
    ASSERT_FALSE (temporaries.isEmpty()) << "the kill came between two files";

    // Every letter file there is whole, and the file being written has none.
    const auto letters = folder.findChildFiles (juce::File::findFiles, false, "*.wav", juce::File::FollowSymlinks::no);
    EXPECT_LT (letters.size(), 3);

    for (const auto& letter : letters)
    {
        SCOPED_TRACE (letter.getFileName());
        EXPECT_FALSE (letter.getFileName().startsWith ("."));
        // A finished letter file must hold the whole track: 48000 * 60 = 2,880,000 samples per
        // channel.
        EXPECT_EQ (readWav (letter).getNumSamples(), (int) (rate * 60.0));

        for (const auto& temporary : temporaries)
            EXPECT_FALSE (temporary.getFileName().startsWith ("." + letter.getFileName())) << temporary.getFileName();
    }
}

TEST (CliReveal, RevealsSealedFilesOnlyWithTheirAnswerKey)
{
    const Tracks tracks (2);
    const TemporaryFolder output;
    const auto folder = output.file ("export");
    const auto keyFile = output.file ("key.txt");

    {
        // Processor and seal live in this block only. The export and answer key are on disk before
        // any reveal runs.
        auto processor = loadLikeThePlugin (rate, tracks.files);
        ASSERT_NE (processor, nullptr);
        const auto seal = SealedName::SealKey::makeRandom();
        ASSERT_TRUE (seal.has_value());
        // An empty row order and an empty name, plus the seal key, so the files are written
        // sealed. Their answer key goes to keyFile.
        ExportRequest request{folder, {}, "", &*seal};
        request.answerKeyFile = keyFile;
        ASSERT_EQ (runExport (*processor, request).written, 2);
    }

    const auto otherKey = output.file ("other key.txt");
    // A well-formed answer key, but for a different random seal key, so it must be rejected as
    // another export's.
    ASSERT_TRUE ((AnswerKey{*SealedName::SealKey::makeRandom(), {}, {}, true}.save (otherKey)));
    const auto notAKey = output.file ("not a key.txt");
    ASSERT_TRUE (notAKey.replaceWithText ("nothing here"));

    struct Case
    {
        const char* what;
        juce::StringArray options;
        int status;
        juce::StringArray out;
        const char* error;
    };

    // A null error means stderr must be empty. Only the export's own key reveals both files, in
    // argument order.
    const Case cases[] = {
        {"its own key", {"--key", keyFile.getFullPathName()}, 0, {"A.wav\ttake1.wav", "B.wav\ttake2.wav"}, nullptr},
        {"no key", {}, 1, {}, "A.wav: sealed: give its answer key with --key FILE"},
        {"another export's key", {"--key", otherKey.getFullPathName()}, 1, {}, "A.wav: this answer key is for another export"},
        {"a file that is no key", {"--key", notAKey.getFullPathName()}, 1, {}, "not a readable answer key; nothing revealed"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::StringArray arguments{"reveal"};
        arguments.addArray (c.options);
        arguments.addArray ({"A.wav", "B.wav"});
        // Run inside the export folder so the relative letter names resolve.
        const auto run = runCli (arguments, folder);

        EXPECT_EQ (run.exitStatus, c.status) << run.err;
        EXPECT_EQ (run.outLines(), c.out);

        if (c.error != nullptr)
            EXPECT_TRUE (run.err.contains (c.error)) << run.err;
        else
            EXPECT_TRUE (run.err.isEmpty()) << run.err;
    }
}

TEST (CliExport, ANameThatWouldHideTheFilesOrCarryControlCharactersIsRefused)
{
    const Tracks tracks (1);
    const TemporaryFolder output;

    // Each name pairs with the phrase its error must contain. A space before the dot still counts
    // as starting with a dot, and the escape and DEL bytes count as control characters.
    const std::pair<const char*, const char*> cases[] = {
        {".", "must not start with a dot"},
        {"..", "must not start with a dot"},
        {".hidden", "must not start with a dot"},
        {" .hidden", "must not start with a dot"},
        {"tab\there", "control characters"},
        {"line\nbreak", "control characters"},
        {"escape\x1b[31m", "control characters"},
        {"delete\x7f", "control characters"},
    };

    for (const auto& [name, problem] : cases)
    {
        SCOPED_TRACE (testing::PrintToString (std::string (name)));
        const auto run = runCli (exportArguments (output.folder(), {"--name", name}, tracks.paths()));
        // Refused names exit with 2, print one error line, and create nothing at all in the output
        // folder.
        EXPECT_EQ (run.exitStatus, 2);
        EXPECT_EQ (run.errLines().size(), 1) << run.err;
        EXPECT_TRUE (run.err.contains (problem)) << run.err;
        EXPECT_TRUE (output.folder().findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no).isEmpty());
    }

    // A dot inside the name is fine.
    const auto run = runCli (exportArguments (output.folder(), {"--name", "v1.2"}, tracks.paths()));
    EXPECT_EQ (run.exitStatus, 0) << run.err;
    EXPECT_TRUE (output.file ("v1.2_A.wav").existsAsFile());
}
