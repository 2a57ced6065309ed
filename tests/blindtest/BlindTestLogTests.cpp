/*
 * Tests the blind test log: its SHA-256 checksum line, its wording of tracks, orders, answers and
 * matching changes, the size and digest it records for a file, and how it is saved. ExampleTest
 * builds one finished two-track identification session with a fixed setting, and several tests
 * compose their log from it. Each log is made by BlindTestLog::compose from a setting, a session
 * and the results from summariseBlindTest, then checked by BlindTestLog::verify, by searching for
 * exact lines, or by comparing the bytes saved.
 */
#include "blindtest/BlindTestLog.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
struct ExampleTest
{
    ExampleTest()
        : session (BlindTestKind::identification, juce::StringArray (juce::String (juce::CharPointer_UTF8 ("K\xc3\xb6ln.wav")), "b.wav"), {"A", "B"})
    {
        setting.started = juce::Time (2026, 11, 13, 14, 3, 5);
        setting.hostSampleRate = 48000.0;
        setting.loudnessMatched = true;
        // Each track gives name, size, digest and gain. 32 copies of "ab" make 64 characters, the
        // length of a hex SHA-256 digest. The second track has size -1 and no digest, which the
        // log words as unreadable. Gain 0.5 gives 20·log10(0.5) = -6.02 dB and gain 1.0 gives 0.00
        // dB.
        setting.tracks = {{session.getTrackNames()[0], 1234, juce::String::repeatedString ("ab", 32), 0.5f},
                          {"b.wav", -1, {}, 1.0f}};

        // Order {1, 0} puts track 2 (b.wav) under A and track 1 under B.
        [[maybe_unused]] const auto began = session.beginRound ({1, 0}, setting.started, true);
        // A is named track 1 at 2.5 s and renamed track 2 at 4.0 s, which is right; B is named
        // track 1 at 6.25 s, also right, so 2 of 2 match.
        session.identify (0, 0, 2.5);
        session.identify (0, 1, 4.0);
        session.identify (1, 0, 6.25);
        session.finish();
        results = summariseBlindTest (session);
    }

    BlindTestSession session;
    BlindTestLog::Setting setting;
    BlindTestResults results;
};
} // namespace

TEST (BlindTestLog, DigestIsTheStandardSha256)
{
    EXPECT_EQ (BlindTestLog::sha256Of ("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ (BlindTestLog::sha256Of (""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST (BlindTestLog, LastLineVerifiesAndAnyEditShows)
{
    const ExampleTest example;
    const auto log = BlindTestLog::compose (example.setting, example.session, example.results);

    EXPECT_TRUE (BlindTestLog::verify (log));

    const auto lines = juce::StringArray::fromLines (log.trimEnd());
    // The body is everything before the checksum line, the exact text that the digest covers.
    const auto body = log.upToLastOccurrenceOf (lines[lines.size() - 1], false, false);
    EXPECT_EQ (lines[lines.size() - 1], "Checksum of the text above (SHA-256; shows accidental changes, anyone can recompute it): " + BlindTestLog::sha256Of (body));

    // Logs saved before the line said what it is still check, and still show an edit.
    const auto earlier = body + "SHA-256 of the text above: " + BlindTestLog::sha256Of (body) + "\n";
    EXPECT_TRUE (BlindTestLog::verify (earlier));
    EXPECT_FALSE (BlindTestLog::verify (earlier.replace ("48000 Hz", "44100 Hz")));

    EXPECT_FALSE (BlindTestLog::verify (log.replace ("named track 1", "named track 2")));
    EXPECT_FALSE (BlindTestLog::verify (log.replace ("48000 Hz", "44100 Hz")));
    // Replacing line endings changes the digested text, so even that change fails verification.
    EXPECT_FALSE (BlindTestLog::verify (log.replace ("\n", "\r\n")));
    // Without its checksum line the body does not verify, and neither does an empty text.
    EXPECT_FALSE (BlindTestLog::verify (body));
    EXPECT_FALSE (BlindTestLog::verify ({}));
}

TEST (BlindTestLog, SaysWhatWasPlayedAndAnswered)
{
    const ExampleTest example;
    const auto log = BlindTestLog::compose (example.setting, example.session, example.results);
    const auto has = [&log] (const juce::String& line)
    { return log.contains (line); };

    EXPECT_TRUE (has ("Started: " + example.setting.started.toISO8601 (true) + "\n"));
    EXPECT_TRUE (has ("Kind: Identification\n"));
    EXPECT_TRUE (has ("Host sample rate: 48000 Hz\n"));
    EXPECT_TRUE (has ("Loudness matching at the start: applied\n"));
    EXPECT_TRUE (has (juce::String (juce::CharPointer_UTF8 ("  1. K\xc3\xb6ln.wav\n"))));
    EXPECT_TRUE (has ("size 1234 bytes, gain -6.02 dB\n"));
    EXPECT_TRUE (has ("SHA-256 " + juce::String::repeatedString ("ab", 32) + "\n"));
    EXPECT_TRUE (has ("size unknown (file not readable), gain 0.00 dB\n"));
    EXPECT_TRUE (has ("  Order: A = track 2 (b.wav), B = track 1 ("));
    EXPECT_TRUE (has ("    +2.5 s  A named track 1 ("));
    EXPECT_TRUE (has ("    +4.0 s  A named track 2 (b.wav)\n"));
    // 6.25 s printed with one decimal may round either way, so both 6.2 and 6.3 are accepted.
    EXPECT_TRUE (has ("    +6.2 s  B named track 1 (") || has ("    +6.3 s  B named track 1 ("));
    EXPECT_TRUE (has ("    A: named track 2 (b.wav), correct\n"));
    EXPECT_TRUE (has ("Correct matches: 2 of 2\n"));
    // With two letters only 2 orders of answers exist, so getting both right by guessing has a
    // chance of 1 in 2.
    EXPECT_TRUE (has ("  p = 0.500: consistent with guessing\n"));
}

TEST (BlindTestLog, DescribesAFileBySizeAndDigest)
{
    const TemporaryFolder folder;
    const auto file = folder.file ("abc.wav");
    ASSERT_TRUE (file.replaceWithData ("abc", 3));

    const auto described = BlindTestLog::describeFile (file, "abc.wav", 1.0f);
    EXPECT_EQ (described.size, 3);
    // The digest of the three bytes must equal sha256Of("abc") from the first test, so
    // describeFile hashes the file's raw bytes.
    EXPECT_EQ (described.sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    const auto missing = BlindTestLog::describeFile (folder.file ("gone.wav"), "gone.wav", 1.0f);
    // A file that cannot be read is described with size -1 and an empty digest.
    EXPECT_EQ (missing.size, -1);
    EXPECT_TRUE (missing.sha256.isEmpty());
}

TEST (BlindTestLog, SavesTheExactUtf8BytesWithoutOverwriting)
{
    const TemporaryFolder folder;
    const ExampleTest example;
    const auto log = BlindTestLog::compose (example.setting, example.session, example.results);

    const auto first = BlindTestLog::save (log, folder.folder(), example.setting.started);
    // Saving twice with the same start time must give a second file rather than replace the first.
    const auto second = BlindTestLog::save (log, folder.folder(), example.setting.started);
    ASSERT_TRUE (first.existsAsFile());
    ASSERT_TRUE (second.existsAsFile());
    EXPECT_NE (first, second);
    EXPECT_EQ (first.getFileName(), BlindTestLog::fileNameFor (example.setting.started));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (first.loadFileAsData (bytes));
    const auto utf8 = log.toUTF8();
    // sizeInBytes counts the terminating null, so the file holds exactly the text's UTF-8 bytes
    // with nothing added.
    ASSERT_EQ (bytes.getSize(), utf8.sizeInBytes() - 1);
    EXPECT_EQ (std::memcmp (bytes.getData(), utf8.getAddress(), bytes.getSize()), 0);
    EXPECT_TRUE (BlindTestLog::verify (first.loadFileAsString()));

    // Saving into a folder that does not exist returns a file that does not exist.
    EXPECT_FALSE (BlindTestLog::save (log, folder.file ("no such folder"), example.setting.started).existsAsFile());
}

TEST (BlindTestLog, RecordsEveryChangeOfMatchingWithItsTimeIntoTheRound)
{
    BlindTestSession session (BlindTestKind::preference, {"a.wav", "b.wav"}, {"A", "B"});
    BlindTestLog::Setting setting;
    setting.started = juce::Time (2026, 11, 13, 14, 3, 5);
    setting.loudnessMatched = true;
    setting.tracks = {{"a.wav", 1, {}, 1.0f}, {"b.wav", 1, {}, 1.0f}};

    // Round 1 loses matching and gets it back; round 2 keeps it throughout.
    ASSERT_TRUE (session.beginRound ({0, 1}, setting.started, true));
    // noteMatching returns true only when the state actually flips; repeating the current state
    // notes nothing.
    EXPECT_FALSE (session.noteMatching (true, 1.0)) << "no change, nothing noted";
    EXPECT_TRUE (session.noteMatching (false, 3.4));
    EXPECT_FALSE (session.noteMatching (false, 4.0));
    EXPECT_TRUE (session.noteMatching (true, 7.5));
    EXPECT_FALSE (session.getCurrentRound()->loudnessMatched) << "matching went off in this round";
    session.rate (0, 3, 8.0);
    session.rate (1, 4, 8.5);
    session.markFavourite (1, 9.0);
    ASSERT_TRUE (session.completeRound());
    // After completeRound there is no open round, so the call is refused.
    EXPECT_FALSE (session.noteMatching (false, 1.0)) << "between rounds there is no round to note it in";

    ASSERT_TRUE (session.beginRound ({1, 0}, setting.started, true));
    session.rate (0, 3, 1.0);
    session.rate (1, 4, 1.5);
    session.markFavourite (0, 2.0);
    session.finish();

    const auto log = BlindTestLog::compose (setting, session, summariseBlindTest (session));
    // Each change is written as two-space indented "+seconds" with one decimal and the new state.
    const juce::String changes{"  +3.4 s  loudness matching switched off\n"
                               "  +7.5 s  loudness matching switched on\n"};
    EXPECT_TRUE (log.contains ("Round 1, started " + setting.started.toISO8601 (true) + ", loudness matching applied at the start, then changed\n" + changes))
        << log;
    EXPECT_TRUE (log.contains ("Round 2, started " + setting.started.toISO8601 (true) + ", loudness matching applied\n"));
    EXPECT_TRUE (BlindTestLog::verify (log));
}
