// `quenlar measure` against the plug-in's own processor: the same files, the same figures.
#include "CliFixtures.h"
#include "CliRun.h"
#include "support/AudioFixtures.h"
#include "support/EbuTestSignals.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
// One row of the format-and-rate table. Its label names the test instance and is what gtest prints
// for the parameter.
struct MeasureCase
{
    const char* label;
    Codec codec;
    double fileRate;
    double hostRate; // 0: each file's own rate, no --host-rate
};

std::ostream& operator<< (std::ostream& stream, const MeasureCase& c)
{
    return stream << c.label;
}

class MeasureMatchesThePlugin : public testing::TestWithParam<MeasureCase>
{
};

// Uses EXPECT, not ASSERT, so unparseable output records the error together with the raw text. The
// test then goes on with a void value.
juce::var parseJson (const CliRun& run)
{
    juce::var parsed;
    const auto result = juce::JSON::parse (run.out, parsed);
    EXPECT_TRUE (result.wasOk()) << result.getErrorMessage() << "\n"
                                 << run.out;
    return parsed;
}

/** A figure from the JSON: a number, or the plug-in's floor when the program wrote null. */
double figure (const juce::var& entry, const char* key)
{
    // The empty default makes a missing key void, just as a JSON null is, so either one compares
    // as the floor.
    const auto value = entry.getProperty (key, {});
    return value.isVoid() ? TrackSlot::unmeasured : (double) value;
}
} // namespace

TEST_P (MeasureMatchesThePlugin, GivesThePluginsFiguresForEveryFileAndTheMatch)
{
    const auto& param = GetParam();

    // MP3 cases need an external encoder and are skipped without one.
    if (param.codec == Codec::mp3 && ! findLameEncoder().existsAsFile())
        GTEST_SKIP() << "no lame encoder";

    const TemporaryFolder folder;
    juce::Array<juce::File> files;
    juce::StringArray arguments{"measure", "--json"};

    // --host-rate is passed only when the case sets one. The plug-in side below uses the file's
    // own rate in the same situation.
    if (param.hostRate > 0.0)
        arguments.addArray (juce::StringArray{"--host-rate", juce::String (param.hostRate)});

    // Three tracks at different levels, one of them mono, so the match gains differ.
    const float levels[] = {1.0f, 0.25f, 0.6f};

    for (int i = 0; i < 3; ++i)
    {
        // Seeds 1 to 3, and the second track is mono at 0.25, so the three loudness figures and
        // match gains all differ.
        files.add (writeTrack (folder.folder(), "track" + juce::String (i), param.codec, param.fileRate, levels[i], i + 1, i == 1 ? 1 : 2));
        ASSERT_TRUE (files.getLast().existsAsFile());
        arguments.add (files.getLast().getFullPathName());
    }

    const auto run = runCli (arguments);
    ASSERT_EQ (run.exitStatus, 0) << run.err;
    EXPECT_TRUE (run.err.isEmpty()) << run.err;

    const auto hostRate = param.hostRate > 0.0 ? param.hostRate : param.fileRate;
    auto processor = loadLikeThePlugin (hostRate, files);
    ASSERT_NE (processor, nullptr);
    // The plug-in side is matched too, so matchGainDb and matchedLoudness have real values to
    // compare with.
    ASSERT_TRUE (matchLikeThePlugin (*processor));

    const auto json = parseJson (run);
    const auto* entries = json["files"].getArray();
    ASSERT_NE (entries, nullptr);
    ASSERT_EQ (entries->size(), files.size());

    for (int i = 0; i < files.size(); ++i)
    {
        const auto& entry = entries->getReference (i);
        const auto& slot = ProcessorTestAccess::slot (*processor, i);
        SCOPED_TRACE ("file " + std::to_string (i));

        // Figures are compared with exact equality, so the CLI must do the same arithmetic as the
        // plug-in, not just come close.
        EXPECT_EQ (entry["file"].toString(), files[i].getFullPathName());
        EXPECT_EQ ((double) entry["hostRate"], hostRate);
        EXPECT_EQ ((double) entry["sampleRate"], slot.fileSampleRate);
        EXPECT_EQ ((int) entry["channels"], slot.playAudio.getNumChannels());
        // Stops the comparison from passing trivially when both sides sit at the floor.
        EXPECT_GT (slot.loudness, TrackSlot::unmeasured);
        EXPECT_EQ (figure (entry, "integratedLoudness"), slot.loudness);
        EXPECT_EQ (figure (entry, "truePeak"), slot.truePeak);
        EXPECT_EQ (figure (entry, "momentaryMax"), slot.momentaryMax);
        EXPECT_EQ (figure (entry, "shortTermMax"), slot.shortTermMax);
        EXPECT_EQ (figure (entry, "loudnessRange"), slot.loudnessRange);
        // Derived as true peak minus loudness: a peak of -1.0 dBTP over -14.0 LUFS gives 13.0.
        EXPECT_EQ (figure (entry, "plr"), slot.truePeak - slot.loudness);
        EXPECT_EQ ((double) entry["matchGainDb"], slot.matchGainDb);
    }

    EXPECT_EQ ((double) json["matchedLoudness"], processor->matchedLoudness());
}

// Every codec at its own rate, plus resampling both into a lower host rate (48k into 44.1k) and
// into a higher one (44.1k into 96k).
INSTANTIATE_TEST_SUITE_P (
    FormatsAndRates, MeasureMatchesThePlugin,
    testing::Values (MeasureCase{"wav_44k1_own_rate", Codec::wav, 44100.0, 0.0},
                     MeasureCase{"wav_48k_in_a_44k1_host", Codec::wav, 48000.0, 44100.0},
                     MeasureCase{"aiff_96k_own_rate", Codec::aiff, 96000.0, 0.0},
                     MeasureCase{"flac_48k_own_rate", Codec::flac, 48000.0, 0.0},
                     MeasureCase{"flac_44k1_in_a_96k_host", Codec::flac, 44100.0, 96000.0},
                     MeasureCase{"ogg_48k_own_rate", Codec::ogg, 48000.0, 0.0},
                     MeasureCase{"mp3_44k1_own_rate", Codec::mp3, 44100.0, 0.0},
                     MeasureCase{"mp3_44k1_in_a_48k_host", Codec::mp3, 44100.0, 48000.0}),
    [] (const testing::TestParamInfo<MeasureCase>& testInfo)
    { return std::string (testInfo.param.label); });

// No --host-rate is given, so each file is compared with its own processor prepared at that file's
// rate.
TEST (CliMeasure, EachFileAtItsOwnRateMeasuresAsAHostAtThatRate)
{
    const TemporaryFolder folder;
    const auto at44 = writeTrack (folder.folder(), "at44", Codec::wav, 44100.0, 0.8f, 1);
    const auto at96 = writeTrack (folder.folder(), "at96", Codec::flac, 96000.0, 0.3f, 2);

    const auto run = runCli ({"measure", "--json", at44.getFullPathName(), at96.getFullPathName()});
    ASSERT_EQ (run.exitStatus, 0) << run.err;

    const auto json = parseJson (run);
    const juce::Array<juce::File> files{at44, at96};
    const double rates[] = {44100.0, 96000.0};

    for (int i = 0; i < 2; ++i)
    {
        auto processor = loadLikeThePlugin (rates[i], {files[i]});
        ASSERT_NE (processor, nullptr);
        const auto entry = json["files"][i];
        EXPECT_EQ ((double) entry["hostRate"], rates[i]);
        EXPECT_EQ ((double) entry["integratedLoudness"], ProcessorTestAccess::slot (*processor, 0).loudness);
        EXPECT_EQ ((double) entry["truePeak"], ProcessorTestAccess::slot (*processor, 0).truePeak);
    }
}

TEST (CliMeasure, AFileThatFailsLeavesTheOthersMeasuredAndSetsStatusOne)
{
    const TemporaryFolder folder;
    const auto good = writeTrack (folder.folder(), "good", Codec::wav, 48000.0, 0.5f, 1);
    const auto text = folder.file ("notes.wav");
    ASSERT_TRUE (text.replaceWithText ("not audio at all"));

    // Run in the folder so "missing.flac" stays relative, and it must be reported exactly as
    // typed.
    const auto run = runCli ({"measure", "--json", "missing.flac", text.getFullPathName(), good.getFullPathName()}, folder.folder());
    EXPECT_EQ (run.exitStatus, 1);

    // Errors come in argument order. The missing file comes first, then the text file that isn't
    // audio.
    const auto errors = run.errLines();
    ASSERT_EQ (errors.size(), 2) << run.err;
    EXPECT_TRUE (errors[0].contains ("missing.flac: no such file")) << errors[0];
    EXPECT_TRUE (errors[1].contains (text.getFullPathName() + ": not audio")) << errors[1];

    const auto json = parseJson (run);
    // Failed files still get an entry, so the index of each entry matches its argument.
    ASSERT_EQ (json["files"].size(), 3);
    EXPECT_EQ (json["files"][0]["file"].toString(), "missing.flac");
    EXPECT_EQ (json["files"][0]["error"].toString(), "no such file");
    EXPECT_TRUE (json["files"][1].hasProperty ("error"));

    auto processor = loadLikeThePlugin (48000.0, {good});
    ASSERT_NE (processor, nullptr);
    EXPECT_EQ ((double) json["files"][2]["integratedLoudness"], ProcessorTestAccess::slot (*processor, 0).loudness);

    // One track alone is not matched, as the plug-in refuses to match fewer than two.
    EXPECT_TRUE (json["files"][2]["matchGainDb"].isVoid());
    EXPECT_TRUE (json["matchedLoudness"].isVoid());
}

TEST (CliMeasure, TableShowsTheFiguresAsTheWindowDoes)
{
    const TemporaryFolder folder;
    const auto loud = writeTrack (folder.folder(), "loud", Codec::wav, 48000.0, 1.0f, 1);
    const auto quiet = writeTrack (folder.folder(), "quiet", Codec::wav, 48000.0, 0.1f, 2);

    // No --json, so the output is the table: a header, one row per file and a matched-loudness
    // line.
    const auto run = runCli ({"measure", "loud.wav", "quiet.wav"}, folder.folder());
    ASSERT_EQ (run.exitStatus, 0) << run.err;

    auto processor = loadLikeThePlugin (48000.0, {loud, quiet});
    ASSERT_NE (processor, nullptr);
    ASSERT_TRUE (matchLikeThePlugin (*processor));

    const auto lines = run.outLines();
    ASSERT_EQ (lines.size(), 4) << run.out;
    EXPECT_TRUE (lines[0].startsWith ("FILE"));

    for (int i = 0; i < 2; ++i)
    {
        const auto& slot = ProcessorTestAccess::slot (*processor, i);
        // Splits on spaces and drops the empty pieces, so column padding doesn't matter. File
        // names must then contain no spaces.
        auto cells = juce::StringArray::fromTokens (lines[i + 1], " ", {});
        cells.removeEmptyStrings();
        ASSERT_EQ (cells.size(), 9) << lines[i + 1];
        EXPECT_EQ (cells[0], slot.name);
        EXPECT_EQ (cells[1], "48000");
        EXPECT_EQ (cells[2], juce::String (slot.loudness, 2));
        EXPECT_EQ (cells[3], juce::String (slot.truePeak, 2));
        EXPECT_EQ (cells[4], juce::String (slot.momentaryMax, 2));
        EXPECT_EQ (cells[5], juce::String (slot.shortTermMax, 2));
        EXPECT_EQ (cells[6], juce::String (slot.loudnessRange, 2));
        EXPECT_EQ (cells[7], juce::String (slot.truePeak - slot.loudness, 2));
        // Gains of zero or more get a plus sign, so 3.5 dB must print as "+3.50".
        EXPECT_EQ (cells[8], (slot.matchGainDb >= 0.0 ? "+" : "") + juce::String (slot.matchGainDb, 2));
    }

    EXPECT_EQ (lines[3], "Matched loudness: " + juce::String (processor->matchedLoudness(), 2) + " LUFS");
}

TEST (CliMeasure, SilenceHasNoFiguresRatherThanTheFloor)
{
    const TemporaryFolder folder;
    const auto file = folder.file ("silence.wav");
    // One second of stereo zeros. Its figures must come out void (null) in the JSON.
    juce::AudioBuffer<float> silence (2, 48000);
    silence.clear();
    ASSERT_TRUE (writeEncodedFile (Codec::wav, file, silence, 48000.0));

    const auto run = runCli ({"measure", "--json", file.getFullPathName()});
    ASSERT_EQ (run.exitStatus, 0) << run.err;

    juce::var parsed;
    ASSERT_TRUE (juce::JSON::parse (run.out, parsed).wasOk());
    EXPECT_TRUE (parsed["files"][0]["integratedLoudness"].isVoid());
    EXPECT_TRUE (parsed["files"][0]["truePeak"].isVoid());
}

TEST (CliMeasure, EbuCasesReadWithinTheirTolerancesAtEveryRate)
{
    struct Case
    {
        const char* name;
        const char* key;
    };

    // One of each kind of figure; the whole table runs through the measurement functions.
    const Case cases[] = {{"3341-1", "momentaryMax"}, {"3341-1", "shortTermMax"}, {"3341-5", "integratedLoudness"},
                          {"3341-6", "fileLoudness"}, {"3341-19", "truePeak"}, {"3342-1", "loudnessRange"}};
    const TemporaryFolder folder;

    for (const auto rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        juce::StringArray arguments{"measure", "--json"};
        std::vector<EbuTestSignals::Case> chosen;

        for (const auto& c : cases)
        {
            for (const auto& ebu : EbuTestSignals::allCases())
            {
                // Takes the first table entry with this name whose figure kind agrees on true peak
                // or not. The true-peak case needs the true-peak variant, and the others the
                // loudness one.
                if (ebu.name == c.name && (ebu.figure == EbuTestSignals::Figure::truePeak) == (juce::String (c.key) == "truePeak"))
                {
                    chosen.push_back (ebu);
                    break;
                }
            }

            const auto file = folder.folder().getChildFile (juce::String (c.name) + "_" + c.key + ".wav");
            // Written as 24-bit WAV at the rate under test, in the same order as cases. Entry i of
            // the JSON therefore belongs to cases[i].
            ASSERT_TRUE (writeWavFile (file, EbuTestSignals::make (chosen.back(), rate), rate, 24));
            arguments.add (file.getFullPathName());
        }

        const auto run = runCli (arguments);
        ASSERT_EQ (run.exitStatus, 0) << run.err;
        const auto json = parseJson (run);

        for (size_t i = 0; i < chosen.size(); ++i)
        {
            const auto reading = figure (json["files"][(int) i], cases[i].key);
            const auto& c = chosen[i];
            // The tolerance can differ below and above the expected value.
            EXPECT_GE (reading, c.expected - c.below) << cases[i].name << " " << cases[i].key << " at " << rate << " Hz";
            EXPECT_LE (reading, c.expected + c.above) << cases[i].name << " " << cases[i].key << " at " << rate << " Hz";
        }
    }
}

TEST (CliMeasure, CurveFileHoldsTheShortTermLoudnessEveryTenthOfASecond)
{
    const TemporaryFolder folder;
    const auto quiet = folder.folder().getChildFile ("quiet.wav");
    const auto loud = folder.folder().getChildFile ("loud.wav");
    // A 5 s tone at -33 and a 4 s tone at -23, so the columns end at different times.
    ASSERT_TRUE (writeWavFile (quiet, EbuTestSignals::tones (48000.0, {{5.0, -33.0}}), 48000.0));
    ASSERT_TRUE (writeWavFile (loud, EbuTestSignals::tones (48000.0, {{4.0, -23.0}}), 48000.0));
    const auto csv = folder.folder().getChildFile ("curve.csv");

    const auto run = runCli ({"measure", "--curve", csv.getFullPathName(), quiet.getFullPathName(), loud.getFullPathName()});
    ASSERT_EQ (run.exitStatus, 0) << run.err;

    juce::StringArray lines;
    lines.addLines (csv.loadFileAsString().trimEnd());
    // A header plus 50 rows: the 5 s of the longer file at 0.1 s steps.
    ASSERT_EQ (lines.size(), 1 + 50);
    EXPECT_EQ (lines[0], "time_s," + quiet.getFullPathName() + "," + loud.getFullPathName());

    for (int k = 1; k <= 50; ++k)
    {
        const auto cells = juce::StringArray::fromTokens (lines[k], ",", "");
        ASSERT_EQ (cells.size(), 3) << lines[k];
        // Row k stands for time 0.1 * k seconds, so row 30 is 3.0 s.
        EXPECT_NEAR (cells[0].getDoubleValue(), 0.1 * k, 1.0e-9);

        // The first 3 s count silence before the start; the shorter file's column ends.
        if (k >= 30)
        {
            EXPECT_NEAR (cells[1].getDoubleValue(), -33.0, 0.1) << lines[k];
        }

        if (k >= 30 && k <= 40)
        {
            EXPECT_NEAR (cells[2].getDoubleValue(), -23.0, 0.1) << lines[k];
        }

        if (k > 40)
        {
            EXPECT_TRUE (cells[2].isEmpty()) << lines[k];
        }
    }
}

TEST (CliMeasure, NearSilentFilesAreNotMatched)
{
    struct Case
    {
        const char* description;
        std::vector<double> levelsDbfs; // below -200: digital silence
        bool matched;
    };

    // Two files under the gate and one measurable file with a silent one must both stay unmatched.
    // Two files around -60 dBFS are matched, but their gain is capped at 24 dB.
    const Case cases[] = {
        {"two files below the gate", {-80.0, -85.0}, false},
        {"one measurable file and one silent", {-20.0, -300.0}, false},
        {"two quiet files rise by 24 dB at most", {-60.0, -62.0}, true},
    };

    const TemporaryFolder folder;

    for (const auto& c : cases)
    {
        juce::StringArray arguments{"measure", "--json"};

        for (size_t i = 0; i < c.levelsDbfs.size(); ++i)
        {
            // File names are reused from case to case and overwritten, and each run lists only its
            // own files.
            const auto file = folder.folder().getChildFile ("file" + juce::String ((int) i) + ".wav");
            ASSERT_TRUE (writeWavFile (file, EbuTestSignals::tones (48000.0, {{4.0, c.levelsDbfs[i]}}), 48000.0));
            arguments.add (file.getFullPathName());
        }

        const auto run = runCli (arguments);
        ASSERT_EQ (run.exitStatus, 0) << c.description << run.err;
        const auto json = parseJson (run);

        if (! c.matched)
        {
            EXPECT_TRUE (json["matchedLoudness"].isVoid()) << c.description;
            // An unmatched set still exits with 0, but it must warn on stderr with a message
            // containing "measurable".
            EXPECT_TRUE (run.err.contains ("measurable")) << c.description << run.err;
            continue;
        }

        for (int i = 0; i < (int) c.levelsDbfs.size(); ++i)
            EXPECT_LE ((double) json["files"][i]["matchGainDb"], 24.0 + 1.0e-9) << c.description;

        // The -62 dBFS file must be raised exactly to the 24 dB cap.
        EXPECT_NEAR ((double) json["files"][1]["matchGainDb"], 24.0, 1.0e-9) << c.description;
    }
}

TEST (CliMeasure, AFileWithoutAMeasurableLoudnessGetsNoGainInAMatchedSet)
{
    const TemporaryFolder folder;
    const double levels[] = {-20.0, -26.0, -300.0}; // the last: digital silence
    juce::StringArray names;

    for (int i = 0; i < 3; ++i)
    {
        names.add ("file" + juce::String (i) + ".wav");
        ASSERT_TRUE (writeWavFile (folder.file (names[i]), EbuTestSignals::tones (48000.0, {{4.0, levels[i]}}), 48000.0));
    }

    // Two measurable files and one silent one: the set is matched, and only the silent file has no
    // gain.
    juce::StringArray json{"measure", "--json"};
    json.addArray (names);
    const auto run = runCli (json, folder.folder());
    ASSERT_EQ (run.exitStatus, 0) << run.err;

    const auto parsed = parseJson (run);
    const auto isNumber = [] (const juce::var& value)
    { return value.isDouble() || value.isInt() || value.isInt64(); };

    EXPECT_TRUE (isNumber (parsed["files"][0]["matchGainDb"])) << run.out;
    EXPECT_TRUE (isNumber (parsed["files"][1]["matchGainDb"])) << run.out;
    EXPECT_TRUE (parsed["files"][2]["matchGainDb"].isVoid()) << run.out;
    EXPECT_TRUE (isNumber (parsed["matchedLoudness"])) << run.out;

    juce::StringArray table{"measure"};
    table.addArray (names);
    const auto lines = runCli (table, folder.folder()).outLines();
    // Header, three rows and the matched line. The silent file's row must end with a dash in the
    // gain column.
    ASSERT_EQ (lines.size(), 5) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines[3].startsWith ("file2.wav")) << lines[3];
    EXPECT_TRUE (lines[3].endsWith ("  -")) << lines[3];
}

TEST (CliMeasure, AGainThatRoundsToZeroIsPrintedWithoutASign)
{
    // Two equal files get the same gain: the match's shift that brings the louder true
    // peak to -0.1 dBTP. A true peak of -0.098 dBTP makes it -0.002 dB.
    const TemporaryFolder folder;
    const auto tone = [] (float amplitude)
    { return makeSine (2, 4 * 48000, 48000.0, 100.0, amplitude); };

    // A probe at amplitude 0.5 measures the true peak a sine of this kind reaches, so the real
    // files can be scaled from it.
    ASSERT_TRUE (writeWavFile (folder.file ("probe.wav"), tone (0.5f), 48000.0, 32));
    const auto probeRun = runCli ({"measure", "--json", "probe.wav"}, folder.folder());
    ASSERT_EQ (probeRun.exitStatus, 0) << probeRun.err;
    const auto probe = parseJson (probeRun);
    const auto probePeak = (double) probe["files"][0]["truePeak"];
    // Scales 0.5 by 10^((-0.098 - peak) / 20). For a probe peak of -6.02 this is about 1.98,
    // giving an amplitude near 0.99 and a true peak of -0.098 dBTP.
    const auto amplitude = (float) (0.5 * std::pow (10.0, (-0.098 - probePeak) / 20.0));

    for (const auto* name : {"one.wav", "two.wav"})
        ASSERT_TRUE (writeWavFile (folder.file (name), tone (amplitude), 48000.0, 32));

    const auto json = parseJson (runCli ({"measure", "--json", "one.wav", "two.wav"}, folder.folder()));
    const auto gain = (double) json["files"][0]["matchGainDb"];
    // The gain must lie strictly between -0.005 and 0, so that two decimals round it to zero from
    // below.
    ASSERT_LT (gain, 0.0) << "the fixture must give a gain just below zero";
    ASSERT_GT (gain, -0.005) << "the fixture must give a gain that rounds to zero";

    const auto lines = runCli ({"measure", "one.wav", "two.wav"}, folder.folder()).outLines();
    ASSERT_EQ (lines.size(), 4) << lines.joinIntoString ("\n");

    for (int row = 1; row <= 2; ++row)
    {
        // The rounded gain must print as "0.00", with neither a plus nor a minus sign.
        EXPECT_TRUE (lines[row].endsWith ("  0.00")) << lines[row];
        EXPECT_FALSE (lines[row].contains ("-0.00")) << lines[row];
    }
}
