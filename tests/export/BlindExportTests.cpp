/*
 * Checks exporting the loaded slots as WAV files named by row letter instead of by track. The
 * typed prefix is trimmed, stripped of characters not allowed in file names and capped. A row
 * order maps rows to slots, and each repeat export takes one shared numeric suffix for all its
 * files. Every file carries its track's name in a fixed-size chunk at its end, readable through
 * readStoredName. The fixture builds a prepared processor, a temporary export folder and a fake
 * folder opener, and counts calls to the close callback. The tests then check the files, the
 * opener's runs and the outcome's clipping and failure report.
 */
#include "FakeFolderOpener.h"
#include "FileSizeLimit.h"
#include "export/BlindExport.h"
#include "support/AudioFixtures.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
constexpr double rate = 48000.0;
constexpr float quantum = 1.0f / (1 << 22); // two steps of 24-bit PCM

// Starts from the identity order over ten rows and overwrites the first rows with the given slots.
// Example: {2, 0, 1} gives 2, 0, 1, 3, 4, ..., 9.
std::vector<int> rowOrderShowing (std::initializer_list<int> firstRows)
{
    std::vector<int> order (10);

    for (int r = 0; r < 10; ++r)
        order[(size_t) r] = r;

    int row = 0;

    for (auto slot : firstRows)
        order[(size_t) row++] = slot;

    return order;
}

juce::StringArray wavNamesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*.wav", juce::File::findFiles))
        names.add (entry.getFile().getFileName());

    // Sorting case-sensitively gives a fixed order, so the list can be compared with the expected
    // arrays.
    names.sort (false);
    return names;
}

/** Expects a file to hold the source times a gain in every one of its channels (the
    source's last channel repeating), followed by silence. */
void expectScaledCopy (const juce::AudioBuffer<float>& written, const juce::AudioBuffer<float>& source, float gain)
{
    for (int ch = 0; ch < written.getNumChannels(); ++ch)
    {
        // A mono source is compared against every written channel, since jmin keeps the last
        // source channel.
        const auto sourceChannel = juce::jmin (ch, source.getNumChannels() - 1);

        for (int i = 0; i < written.getNumSamples(); ++i)
        {
            // Past the source's length the file must be silent. The tolerance allows for 24-bit
            // rounding.
            const auto expected = i < source.getNumSamples() ? gain * source.getSample (sourceChannel, i) : 0.0f;
            ASSERT_NEAR (written.getSample (ch, i), expected, quantum) << "channel " << ch << ", sample " << i;
        }
    }
}

class BlindExportTest : public testing::Test
{
protected:
    // Exports to the fixture folder, counts close-callback calls and passes nullptr for the fifth
    // argument. Only the written count is returned.
    int exportNow (const std::vector<int>& rowOrder, const juce::String& typedName,
                   ExportSamples samples = ExportSamples::commonSpan)
    {
        return exportToFolder (
                   *processor, folder, rowOrder, typedName, [this]
                   { ++closes; },
                   nullptr, samples)
            .written;
    }

    FakeFolderOpener opener;
    TemporaryFolder temporary;
    juce::File folder = temporary.file ("Export");
    std::unique_ptr<QuenlarAudioProcessor> processor = makePreparedProcessor (rate);
    int closes = 0;
};
} // namespace

TEST (BlindExportNames, PrefixIsTheTrimmedLegalTypedName)
{
    const std::pair<juce::String, juce::String> cases[] = {
        {"Mix", "Mix_"},
        {"", ""},
        {"    ", ""},
        {"\t Mix \n", "Mix_"},
        {"Mix: v2?", "Mix v2_"},
        {"a/b\\c*d|e<f>g\"h", "abcdefgh_"},
        {"?:*", ""},
        {juce::String::fromUTF8 ("Pr\xc3\xbc"
                                 "fung"),
         juce::String::fromUTF8 ("Pr\xc3\xbc"
                                 "fung_")},
        {juce::String::repeatedString ("n", 200), juce::String::repeatedString ("n", 128) + "_"},
    };

    for (const auto& [typed, prefix] : cases)
        EXPECT_EQ (BlindExport::fileNamePrefix (typed), prefix) << typed;
}

TEST (BlindExportNames, RowsAreLetteredFromA)
{
    EXPECT_EQ (BlindExport::rowLetter (0), "A");
    EXPECT_EQ (BlindExport::rowLetter (2), "C");
    EXPECT_EQ (BlindExport::rowLetter (9), "J");
}

TEST_F (BlindExportTest, RowsExportTheSlotsTheyShowUnderTheirLetters)
{
    const juce::AudioBuffer<float> tracks[] = {makeRamp (2, 300), makeSine (2, 300, rate, 500.0, 0.5f), makeNoise (2, 300)};
    const juce::String names[] = {"zero.wav", "one.flac", "two.mp3"};

    for (int s = 0; s < 3; ++s)
        fillSlot (*processor, s, tracks[s], names[s]);

    // Rows A, B and C show slots 2, 0 and 1, so Mix_A.wav must hold slot 2's track.
    EXPECT_EQ (exportNow (rowOrderShowing ({2, 0, 1}), "Mix", ExportSamples::exact), 3);

    EXPECT_EQ (wavNamesIn (folder), juce::StringArray ("Mix_A.wav", "Mix_B.wav", "Mix_C.wav"));

    const std::pair<const char*, int> rows[] = {{"Mix_A.wav", 2}, {"Mix_B.wav", 0}, {"Mix_C.wav", 1}};

    for (const auto& [fileName, slot] : rows)
    {
        SCOPED_TRACE (fileName);
        const auto file = folder.getChildFile (fileName);
        // The stored name gives back the slot's original file name, even though the file is named
        // by letter.
        EXPECT_EQ (processor->readStoredName (file), names[slot]);
        expectScaledCopy (readWav (file), tracks[slot], 1.0f);
    }
}

TEST_F (BlindExportTest, FileNamesFollowTheTypedName)
{
    const std::pair<juce::String, juce::StringArray> cases[] = {
        {"", {"A.wav", "B.wav"}},
        {"     ", {"A.wav", "B.wav"}},
        {" Mix ", {"Mix_A.wav", "Mix_B.wav"}},
        {"Mix: v2?", {"Mix v2_A.wav", "Mix v2_B.wav"}},
    };

    fillSlot (*processor, 0, makeRamp (1, 10));
    fillSlot (*processor, 1, makeRamp (1, 10));

    for (const auto& [typed, expected] : cases)
    {
        SCOPED_TRACE (typed);
        // The folder is deleted before each case, so no earlier files force a numeric suffix.
        ASSERT_TRUE (folder.deleteRecursively());
        EXPECT_EQ (exportNow ({}, typed), 2);
        EXPECT_EQ (wavNamesIn (folder), expected);
    }
}

TEST_F (BlindExportTest, ExportingAgainNumbersTheFilesAndOverwritesNothing)
{
    fillSlot (*processor, 0, makeRamp (2, 100), "first.wav");
    fillSlot (*processor, 1, makeRamp (2, 100), "second.wav");
    ASSERT_EQ (exportNow ({}, "Mix"), 2);

    const auto firstA = folder.getChildFile ("Mix_A.wav");
    juce::MemoryBlock before;
    ASSERT_TRUE (firstA.loadFileAsData (before));

    fillSlot (*processor, 0, makeSine (2, 100, rate, 1000.0), "changed.wav");
    ASSERT_EQ (exportNow ({}, "Mix"), 2);
    // Each later export takes the next free suffix, 2 and then 3, and the first Mix_A.wav stays
    // byte for byte unchanged.
    ASSERT_EQ (exportNow ({}, "Mix"), 2);

    EXPECT_EQ (wavNamesIn (folder), juce::StringArray ("Mix_A.wav", "Mix_A2.wav", "Mix_A3.wav", "Mix_B.wav", "Mix_B2.wav", "Mix_B3.wav"));

    juce::MemoryBlock after;
    ASSERT_TRUE (firstA.loadFileAsData (after));
    EXPECT_EQ (after, before);
    EXPECT_EQ (processor->readStoredName (firstA), "first.wav");
    EXPECT_EQ (processor->readStoredName (folder.getChildFile ("Mix_A2.wav")), "changed.wav");
}

TEST_F (BlindExportTest, OneExportTakesOneSuffixForAllItsFiles)
{
    struct Case
    {
        const char* what;
        juce::StringArray before;
        int tracks;
        juce::StringArray added;
    };

    // One suffix serves the whole export and must clear every existing name. A lone B.wav forces 2
    // even for A and C. C2.wav makes 2 taken, so 3 is used. A leftover D.wav from a larger set
    // still leaves A taken, so 2 is used.
    const Case cases[] = {
        {"an empty folder", {}, 3, {"A.wav", "B.wav", "C.wav"}},
        {"one letter taken by another file", {"B.wav"}, 3, {"A2.wav", "B2.wav", "C2.wav"}},
        {"a smaller set before", {"A.wav", "B.wav", "C.wav"}, 4, {"A2.wav", "B2.wav", "C2.wav", "D2.wav"}},
        {"two sets before, one of them partly removed", {"A.wav", "B.wav", "C.wav", "C2.wav"}, 3, {"A3.wav", "B3.wav", "C3.wav"}},
        {"a larger set before", {"A.wav", "B.wav", "C.wav", "D.wav"}, 2, {"A2.wav", "B2.wav"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (folder.deleteRecursively());
        ASSERT_TRUE (folder.createDirectory());

        for (const auto& name : c.before)
            ASSERT_TRUE (folder.getChildFile (name).replaceWithText ("not ours"));

        // The fixture's processor persists across cases, so every slot is emptied before the case
        // fills its own.
        for (int s = 0; s < numSlots; ++s)
            processor->removeTrack (s);

        for (int s = 0; s < c.tracks; ++s)
            fillSlot (*processor, s, makeRamp (2, 100), "track " + juce::String (s) + ".wav");

        ASSERT_EQ (exportNow ({}, ""), c.tracks);

        auto expected = c.before;
        expected.addArray (c.added);
        expected.sort (false);
        EXPECT_EQ (wavNamesIn (folder), expected);

        for (const auto& name : c.before)
            EXPECT_EQ (folder.getChildFile (name).loadFileAsString(), "not ours");
    }
}

TEST_F (BlindExportTest, ExactSamplesTakeTheWidestChannelsAndLongestLength)
{
    // Mono for 2 s and stereo for 3 s. An exact export is expected to write both at 2 channels and
    // 3 s, with the mono track copied to both channels and padded with silence.
    const auto mono = makeSine (1, (int) rate * 2, rate, 220.0, 0.7f);
    const auto stereo = makeNoise (2, (int) rate * 3, 0.3f);
    fillSlot (*processor, 0, mono, "mono.wav");
    fillSlot (*processor, 1, stereo, "stereo.wav");

    ASSERT_EQ (exportNow ({}, "", ExportSamples::exact), 2);

    const auto monoFile = readWav (folder.getChildFile ("A.wav"));
    const auto stereoFile = readWav (folder.getChildFile ("B.wav"));
    ASSERT_EQ (monoFile.getNumChannels(), 2);
    ASSERT_EQ (stereoFile.getNumChannels(), 2);
    ASSERT_EQ (monoFile.getNumSamples(), (int) rate * 3);
    ASSERT_EQ (stereoFile.getNumSamples(), (int) rate * 3);

    expectScaledCopy (monoFile, mono, 1.0f);
    expectScaledCopy (stereoFile, stereo, 1.0f);
}

TEST_F (BlindExportTest, MatchedGainsAreWrittenAndTheLoweredOutputLevelIsNot)
{
    const auto loud = makeRamp (2, 500);
    const auto quiet = makeSine (2, 500, rate, 300.0, 0.2f);
    fillSlot (*processor, 0, loud, "loud.wav");
    fillSlot (*processor, 1, quiet, "quiet.wav");

    struct Case
    {
        const char* what;
        bool matchApplied;
        float expectedLoud, expectedQuiet;
    };

    // With the match applied, each track gain is scaled by the 0.8 ceiling: 0.5 × 0.8 and 1.5 ×
    // 0.8. The 0.1 output gain never reaches the files. Without the match both files are unscaled.
    const Case cases[] = {
        {"without a match", false, 1.0f, 1.0f},
        {"with a match", true, 0.5f * 0.8f, 1.5f * 0.8f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (folder.deleteRecursively());
        ProcessorTestAccess::setTrackGain (*processor, 0, 0.5f);
        ProcessorTestAccess::setTrackGain (*processor, 1, 1.5f);
        ProcessorTestAccess::setOutputGainCeiling (*processor, 0.8f);
        ProcessorTestAccess::setOutputGain (*processor, 0.1f);
        ProcessorTestAccess::setMatchApplied (*processor, c.matchApplied);

        ASSERT_EQ (exportNow ({}, "", ExportSamples::exact), 2);
        expectScaledCopy (readWav (folder.getChildFile ("A.wav")), loud, c.expectedLoud);
        expectScaledCopy (readWav (folder.getChildFile ("B.wav")), quiet, c.expectedQuiet);
    }
}

TEST_F (BlindExportTest, AnEmptyRowLeavesItsLetterUnused)
{
    fillSlot (*processor, 0, makeRamp (2, 10), "a.wav");
    fillSlot (*processor, 2, makeRamp (2, 10), "c.wav");
    fillSlot (*processor, 5, makeRamp (2, 10), "f.wav");

    // Row B shows slot 5 and row F shows the empty slot 1.
    EXPECT_EQ (exportNow (rowOrderShowing ({0, 5, 2, 3, 4, 1}), ""), 3);
    // Rows 0 to 2 show slots 0, 5 and 2, which are all loaded, so A to C are written. Row F shows
    // the empty slot 1 and is skipped.
    EXPECT_EQ (wavNamesIn (folder), juce::StringArray ("A.wav", "B.wav", "C.wav"));
    EXPECT_EQ (processor->readStoredName (folder.getChildFile ("B.wav")), "f.wav");

    ASSERT_TRUE (folder.deleteRecursively());
    // With the default order, row letters follow slot numbers, so slots 0, 2 and 5 become A, C and
    // F.
    EXPECT_EQ (exportNow ({}, ""), 3);
    EXPECT_EQ (wavNamesIn (folder), juce::StringArray ("A.wav", "C.wav", "F.wav"));
}

TEST_F (BlindExportTest, ASuccessfulExportOpensTheFolderAndClosesThePanel)
{
    // The folder two levels down doesn't exist yet; the export is expected to create it.
    const auto nested = temporary.file ("not yet").getChildFile ("there");
    fillSlot (*processor, 3, makeRamp (2, 10), "d.wav");

    EXPECT_EQ (exportToFolder (*processor, nested, {}, "", [this]
                               { ++closes; })
                   .written,
               1);

    EXPECT_TRUE (nested.getChildFile ("D.wav").existsAsFile());
    EXPECT_EQ (closes, 1);
    // The opener must run exactly once, with the export folder's full path.
    const auto runs = opener.waitForRuns (1);
    ASSERT_EQ (runs.size(), 1u);
    EXPECT_EQ (runs.front(), juce::StringArray (nested.getFullPathName()));
}

TEST_F (BlindExportTest, ACancelledChooserDoesNothing)
{
    fillSlot (*processor, 0, makeRamp (2, 10));

    // An empty File is passed as the chosen folder: nothing is written, the panel stays open and
    // the opener never runs.
    EXPECT_EQ (exportToFolder (*processor, juce::File(), {}, "Mix", [this]
                               { ++closes; })
                   .written,
               0);

    EXPECT_EQ (closes, 0);
    EXPECT_EQ (temporary.folder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_TRUE (opener.finishedRuns().empty());
}

TEST_F (BlindExportTest, NothingToExportClosesThePanelWithoutOpeningTheFolder)
{
    EXPECT_EQ (exportNow ({}, "Mix"), 0);

    EXPECT_EQ (closes, 1);
    // With no loaded slot the panel closes, but no folder is created.
    EXPECT_FALSE (folder.exists());

    // The check for an opener run waits for one that is certain, which would trail any run
    // the export had started.
    fillSlot (*processor, 0, makeRamp (2, 10));
    EXPECT_EQ (exportNow ({}, "Mix"), 1);
    EXPECT_EQ (opener.waitForRuns (1).size(), 1u);
    EXPECT_EQ (opener.finishedRuns().size(), 1u);
}

TEST_F (BlindExportTest, AnUnboundCloseCallbackIsSkipped)
{
    fillSlot (*processor, 0, makeRamp (2, 10));
    EXPECT_EQ (exportToFolder (*processor, folder, {}, "", nullptr).written, 1);
}

TEST_F (BlindExportTest, ClippedSamplesAreCountedPerFileAndKeepThePanelOpen)
{
    auto hot = makeSine (2, 1000, rate, 500.0, 0.5f);
    // With the 1.0 at sample 900, three samples are counted as clipped in the hot file, and none
    // in the ramp file.
    hot.setSample (0, 10, 1.5f);
    hot.setSample (1, 10, -1.25f);
    hot.setSample (1, 900, 1.0f);
    fillSlot (*processor, 0, makeRamp (2, 1000), "clean.wav");
    fillSlot (*processor, 1, hot, "hot.wav");

    const auto outcome = exportToFolder (
        *processor, folder, {}, "Mix", [this]
        { ++closes; },
        nullptr, ExportSamples::exact);

    EXPECT_EQ (outcome.written, 2);
    EXPECT_TRUE (outcome.failedFiles.isEmpty());
    ASSERT_EQ (outcome.clippedFiles.size(), 1u);
    EXPECT_EQ (outcome.clippedFiles[0].fileName, "Mix_B.wav");
    EXPECT_EQ (outcome.clippedFiles[0].samples, 3);
    EXPECT_EQ (outcome.describe(), "Mix_B.wav: 3 samples above full scale clipped.");
    // Clipping keeps the panel open, while the folder is still opened.
    EXPECT_EQ (closes, 0);
    EXPECT_EQ (opener.waitForRuns (1).size(), 1u);
}

TEST_F (BlindExportTest, AFailedWriteThrowsNothingAndIsReported)
{
    fillSlot (*processor, 0, makeNoise (2, 48000), "first.wav");
    fillSlot (*processor, 1, makeNoise (2, 48000), "second.wav");

    ExportOutcome outcome;
    {
        // Each file would take about 288 kB.
        const FileSizeLimit limit (100000);
        // The size limit applies only inside this block, so the checks after it run without it.
        EXPECT_NO_THROW (outcome = exportToFolder (*processor, folder, {}, "", [this]
                                                   { ++closes; }));
    }

    EXPECT_EQ (outcome.written, 0);
    // Both files fail, and no partial WAV is left in the folder.
    EXPECT_EQ (outcome.failedFiles, juce::StringArray ("A.wav", "B.wav"));
    EXPECT_EQ (outcome.describe(), "A.wav could not be written: file too large.\nB.wav could not be written: file too large.");
    EXPECT_EQ (closes, 0);
    EXPECT_TRUE (wavNamesIn (folder).isEmpty()) << wavNamesIn (folder).joinIntoString (" ");
}

TEST_F (BlindExportTest, EveryFileOfAnExportHasTheSameSizeWhateverItsName)
{
    // The names differ in length, from empty to 200 characters and multi-byte UTF-8. The ramps run
    // 300 to 328 frames. Under the default common-span export every file must still have the same
    // size.
    const juce::String names[] = {"", "a", "abcde", juce::String::repeatedString ("n", 200),
                                  juce::String::fromUTF8 ("Mo\xcc\x88tley \xe2\x80\x94 \xe6\x9b\xb2.flac")};

    for (int s = 0; s < 5; ++s)
        fillSlot (*processor, s, makeRamp (2, 300 + 7 * s), names[s]);

    ASSERT_EQ (exportNow ({}, ""), 5);

    const auto firstSize = folder.getChildFile ("A.wav").getSize();

    for (int row = 0; row < 5; ++row)
    {
        const auto file = folder.getChildFile (BlindExport::rowLetter (row) + ".wav");
        SCOPED_TRACE (file.getFileName());
        EXPECT_EQ (file.getSize(), firstSize);
        EXPECT_EQ (processor->readStoredName (file), names[row]);

        // The name chunk ends the file, its size the same in every file.
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));
        // The last 264 bytes hold a 4-byte chunk id, a 4-byte little-endian size of 256, and a
        // 256-byte body.
        const auto* chunk = static_cast<const char*> (bytes.getData()) + bytes.getSize() - 8 - 256;
        EXPECT_EQ (std::string (chunk, 4), "qnln");
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (chunk + 4), 256u);
    }
}
