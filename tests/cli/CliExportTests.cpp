// `quenlar export` and `quenlar reveal` against the plug-in's own blind export.
#include "CliFixtures.h"
#include "CliRun.h"
#include "engine/RowOrder.h"
#include "export/BlindExport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;

struct Tracks
{
    TemporaryFolder sources;
    juce::Array<juce::File> files;

    explicit Tracks (int count)
    {
        for (int i = 0; i < count; ++i)
            files.add (writeTrack (sources.folder(), "take" + juce::String (i + 1), Codec::wav, rate,
                                   1.0f / (float) (i + 1), i + 1, i == 0 ? 1 : 2, 1.0 + 0.5 * i));
    }

    juce::StringArray paths() const
    {
        juce::StringArray result;

        for (const auto& file : files)
            result.add (file.getFullPathName());

        return result;
    }
};

juce::StringArray exportArguments (const juce::File& folder, const juce::StringArray& options, const juce::StringArray& files)
{
    juce::StringArray arguments{"export", "--to", folder.getFullPathName()};
    arguments.addArray (options);
    arguments.addArray (files);
    return arguments;
}

/** The files the plug-in writes for these tracks, shuffled with the seed, into the folder. */
void exportLikeThePlugin (const juce::Array<juce::File>& files, int64_t seed, bool match, const juce::String& name,
                          const juce::File& folder)
{
    auto processor = loadLikeThePlugin (rate, files);
    ASSERT_NE (processor, nullptr);

    if (match)
        ASSERT_TRUE (matchLikeThePlugin (*processor));

    std::vector<int> rowOrder;
    juce::Random random (seed);
    RowOrder::shuffleRows (rowOrder, *processor, random);
    ASSERT_TRUE (folder.createDirectory().wasOk());

    for (int row = 0; row < QuenlarAudioProcessor::numSlots; ++row)
    {
        const auto slot = RowOrder::slotForRow (rowOrder, row);

        if (processor->slots[(size_t) slot].loaded)
            ASSERT_TRUE (processor->writeExportWav (BlindExport::exportAudio (*processor, slot),
                                                    BlindExport::fileForRow (folder, BlindExport::fileNamePrefix (name), row),
                                                    processor->slots[(size_t) slot].name,
                                                    BlindExport::nameFieldBytes (*processor)));
    }
}

juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (file.getFileName());

    names.sort (false);
    return names;
}

class ExportMatchesThePlugin : public testing::TestWithParam<bool>
{
};
} // namespace

TEST_P (ExportMatchesThePlugin, WritesTheSameFilesByteForByte)
{
    const auto match = GetParam();
    const Tracks tracks (3);
    const TemporaryFolder output;
    const auto ours = output.file ("cli");
    const auto plugin = output.file ("plugin");

    juce::StringArray options{"--seed", "1234", "--name", "Mix"};

    if (match)
        options.add ("--match");

    const auto run = runCli (exportArguments (ours, options, tracks.paths()));
    ASSERT_EQ (run.exitStatus, 0) << run.err;
    EXPECT_TRUE (run.err.isEmpty()) << run.err;

    exportLikeThePlugin (tracks.files, 1234, match, "Mix", plugin);

    const juce::StringArray expected{"Mix_A.wav", "Mix_B.wav", "Mix_C.wav"};
    ASSERT_EQ (fileNamesIn (ours), expected);
    ASSERT_EQ (fileNamesIn (plugin), expected);

    for (const auto& name : expected)
    {
        juce::MemoryBlock cli, reference;
        ASSERT_TRUE (ours.getChildFile (name).loadFileAsData (cli));
        ASSERT_TRUE (plugin.getChildFile (name).loadFileAsData (reference));
        EXPECT_TRUE (cli == reference) << name;
    }

    // Only the written files, in letter order: nothing that tells which track is which.
    EXPECT_EQ (run.outLines(), (juce::StringArray{ours.getChildFile ("Mix_A.wav").getFullPathName(),
                                                  ours.getChildFile ("Mix_B.wav").getFullPathName(),
                                                  ours.getChildFile ("Mix_C.wav").getFullPathName()}));
}

INSTANTIATE_TEST_SUITE_P (MatchedAndUnmatched, ExportMatchesThePlugin, testing::Bool(),
                          [] (const testing::TestParamInfo<bool>& info)
                          { return info.param ? "matched" : "unmatched"; });

TEST (CliExport, ExportThenRevealGivesBackEveryOriginalName)
{
    const Tracks tracks (4);
    const TemporaryFolder output;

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

    auto sortedSources = sources;
    sortedSources.sort (false);
    EXPECT_EQ (sortedSources, tracks.paths());

    juce::StringArray revealArguments{"reveal"};
    revealArguments.addArray (letters);
    const auto revealed = runCli (revealArguments);
    ASSERT_EQ (revealed.exitStatus, 0) << revealed.err;

    const auto names = revealed.outLines();
    ASSERT_EQ (names.size(), 4);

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
        runs[i] = runCli (exportArguments (output.file ("run" + juce::String (i)), {"--seed", "-77", "--show-key"}, tracks.paths()));
        ASSERT_EQ (runs[i].exitStatus, 0) << runs[i].err;
    }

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

    const auto run = runCli (exportArguments (output.folder(), {"--seed", "3"}, {tracks.paths()[0], "no-such-take.wav", tracks.paths()[1]}));
    EXPECT_EQ (run.exitStatus, 1);
    ASSERT_EQ (run.errLines().size(), 1) << run.err;
    EXPECT_TRUE (run.err.contains ("no-such-take.wav: no such file")) << run.err;
    EXPECT_EQ (fileNamesIn (output.folder()), (juce::StringArray{"A.wav", "B.wav"}));
}

TEST (CliExport, NeverWritesOutsideTheFolderItIsGiven)
{
    const Tracks tracks (2);
    const TemporaryFolder output;
    const auto target = output.file ("inside").getChildFile ("deeper");

    const auto run = runCli (exportArguments (target, {"--name", "../../../escape/x:y"}, tracks.paths()));
    ASSERT_EQ (run.exitStatus, 0) << run.err;

    EXPECT_EQ (fileNamesIn (output.folder()), (juce::StringArray{"inside"}));
    EXPECT_EQ (fileNamesIn (output.file ("inside")), (juce::StringArray{"deeper"}));

    const auto written = fileNamesIn (target);
    ASSERT_EQ (written.size(), 2);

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

    const auto run = runCli ({"reveal", tracks.paths()[0], "A.wav", "nothing.wav"}, output.folder());
    EXPECT_EQ (run.exitStatus, 1);
    EXPECT_EQ (run.outLines(), (juce::StringArray{"A.wav\ttake1.wav"}));

    const auto errors = run.errLines();
    ASSERT_EQ (errors.size(), 2) << run.err;
    EXPECT_TRUE (errors[0].endsWith (tracks.paths()[0] + ": no stored name found")) << errors[0];
    EXPECT_TRUE (errors[1].endsWith ("nothing.wav: no such file")) << errors[1];
}
