/*
 * Builds the plain-text result log of a blind test, checks its closing checksum line, and writes
 * it to a new file. compose lists the setting and the TrackFile entries made by describeFile and
 * describeLiveInput. It then writes each kept round through writeRound and the totals through
 * writeSummary, and appends the SHA-256 of everything above. verify splits off that last line and
 * recomputes the hash of the text before it. save stores a composed log without replacing any
 * existing file.
 */
#include "blindtest/BlindTestLog.h"

#include "blindtest/BlindTestStatistics.h"

#include <juce_cryptography/juce_cryptography.h>

#include <cmath>

namespace
{
// verify recognises a log only by this prefix or the earlier one, so if this wording changes, the
// old wording must stay in verify's list or older logs stop checking.
const juce::String checksumPrefix{"Checksum of the text above (SHA-256; shows accidental changes, anyone can recompute it): "};

/** The last line of logs written before it said what the checksum is; they still check. */
const juce::String earlierChecksumPrefix{"SHA-256 of the text above: "};

juce::String kindName (BlindTestKind kind)
{
    return kind == BlindTestKind::preference ? "Preference" : "Identification";
}

juce::String trackLabel (const BlindTestSession& session, int track)
{
    // Track indices are 0-based in the session but printed 1-based, so track 0 named Mix appears
    // as "track 1 (Mix)".
    return "track " + juce::String (track + 1) + " (" + session.getTrackNames()[track] + ")";
}

juce::String gainText (float gain)
{
    // A gain that is zero, negative or NaN has no decibel value, so it prints as silent. Otherwise
    // the gain is converted with 20·log10: 0.5 gives -6.02 dB, and 1 gives 0.00 dB.
    if (! (gain > 0.0f))
        return "silent";

    return juce::String (20.0 * std::log10 ((double) gain), 2) + " dB";
}

juce::String secondsText (double seconds)
{
    return "+" + juce::String (seconds, 1) + " s";
}

juce::String describeAnswer (const BlindTestSession& session, const BlindTestAnswer& answer)
{
    // answer.letter indexes the row letters, not the tracks; for an identification, answer.value
    // is the 0-based track that was named.
    const auto letter = session.getLetters()[answer.letter];

    switch (answer.what)
    {
        case BlindTestAnswer::What::rating:
            return letter + " rated " + juce::String (answer.value);

        case BlindTestAnswer::What::favourite:
            return letter + " marked favourite";

        case BlindTestAnswer::What::identification:
            return letter + " named " + trackLabel (session, answer.value);
    }

    // Reached only with a What value outside the three listed cases.
    return {};
}

void writeRound (juce::String& out, const BlindTestSession& session, const BlindTestRound& round, int number)
{
    const auto& letters = session.getLetters();

    // A round reads as "applied" only when matching held from start to end. Otherwise the wording
    // depends on whether any switch was noted and on how the round began; with no switches it
    // reads "not applied".
    const auto matching = round.loudnessMatched           ? "applied"
                          : round.matchingChanges.empty() ? "not applied"
                          : round.matchedAtStart          ? "applied at the start, then changed"
                                                          : "not applied at the start, then changed";

    out << "Round " << number << ", started " << round.started.toISO8601 (true)
        << ", loudness matching " << matching << "\n";

    for (const auto& change : round.matchingChanges)
        out << "  " << secondsText (change.secondsIntoRound) << "  loudness matching switched "
            << (change.matched ? "on" : "off") << "\n";

    out << "  Order:";

    // round.order maps each letter to its hidden track, so this line reveals which track played
    // under each letter.
    for (int letter = 0; letter < (int) round.order.size(); ++letter)
        out << (letter > 0 ? "," : "") << " " << letters[letter] << " = " << trackLabel (session, round.order[(size_t) letter]);

    out << "\n  Answers as given:\n";

    for (const auto& answer : round.answers)
        out << "    " << secondsText (answer.secondsIntoRound) << "  " << describeAnswer (session, answer) << "\n";

    out << "  Final answers:\n";

    for (int letter = 0; letter < (int) round.order.size(); ++letter)
    {
        const auto truth = round.order[(size_t) letter];
        out << "    " << letters[letter] << ": ";

        if (session.getKind() == BlindTestKind::preference)
        {
            // Only the last rating and favourite kept for each letter appear here; every earlier
            // step was already listed under the answers as given.
            out << "rating " << round.ratings[(size_t) letter];

            if (round.favourite == letter)
                out << ", favourite";

            out << " (was " << trackLabel (session, truth) << ")";
        }
        else
        {
            // Rounds reach the session's list only when every letter has a track, so named is a
            // valid track index here.
            const auto named = round.identified[(size_t) letter];
            out << "named " << trackLabel (session, named) << ", "
                << (named == truth ? "correct" : "wrong, was " + trackLabel (session, truth));
        }

        out << "\n";
    }

    out << "\n";
}

void writeSummary (juce::String& out, const BlindTestSession& session, const BlindTestResults& results)
{
    using namespace BlindTestStatistics;

    out << "Summary over " << results.rounds << (results.rounds == 1 ? " round" : " rounds") << "\n";

    for (int t = 0; t < results.tracks; ++t)
    {
        const auto& track = results.perTrack[(size_t) t];
        out << "  " << trackLabel (session, t) << ": ";

        if (results.kind == BlindTestKind::preference)
            out << "mean rating " << juce::String (track.meanRating, 2) << ", spread (standard deviation) "
                << juce::String (track.ratingSpread, 2) << ", favourite " << track.favourites << " times";
        else
            out << "identified correctly " << track.identifiedCorrectly << " of " << results.rounds << " times";

        out << "\n";
    }

    // The p-value is printed to eight decimals and then worded by describePValue, using the
    // evidence kind that matches the test's kind.
    if (results.kind == BlindTestKind::preference)
        out << "  Most chosen favourite: " << results.mostFavourites << " of " << results.rounds << " rounds\n"
            << "  Chance that some track is chosen as often by equal preference: "
            << juce::String (results.pValue, 8) << "\n"
            << "  " << describePValue (results.pValue, Evidence::preference) << "\n";
    else
        out << "  Correct matches: " << results.correctMatches << " of " << results.rounds * results.tracks << "\n"
            << "  Chance of at least as many by random assignment: " << juce::String (results.pValue, 8) << "\n"
            << "  " << describePValue (results.pValue, Evidence::identification) << "\n";
}
} // namespace

namespace BlindTestLog
{
TrackFile describeFile (const juce::File& file, const juce::String& name, float gain)
{
    TrackFile described;
    described.name = name;
    described.gain = gain;

    // A missing or unreadable file leaves size at -1 and the hash empty, and compose prints both
    // as unknown.
    if (file.existsAsFile())
    {
        juce::FileInputStream in (file);

        if (in.openedOk())
        {
            // The length is read before hashing, because the SHA256 constructor consumes the
            // stream to its end.
            described.size = in.getTotalLength();
            described.sha256 = juce::SHA256 (in).toHexString();
        }
    }

    return described;
}

TrackFile describeLiveInput (const juce::String& name, float gain)
{
    TrackFile described;
    described.name = name;
    described.liveInput = true;
    described.gain = gain;
    return described;
}

juce::String sha256Of (const juce::String& text)
{
    const auto utf8 = text.toUTF8();
    // sizeInBytes counts the terminating null, so one is subtracted to hash only the text's own
    // bytes.
    return juce::SHA256 (utf8.getAddress(), utf8.sizeInBytes() - 1).toHexString();
}

juce::String compose (const Setting& setting, const BlindTestSession& session, const BlindTestResults& results)
{
    juce::String out;
    out << "Quenlar blind test log\n"
        << "Started: " << setting.started.toISO8601 (true) << "\n"
        << "Kind: " << kindName (session.getKind()) << "\n"
        << "Host sample rate: " << juce::String (setting.hostSampleRate, 0) << " Hz\n"
        << "Loudness matching at the start: " << (setting.loudnessMatched ? "applied" : "not applied") << "\n"
        << "Rounds: " << results.rounds << "\n"
        << "Tracks:\n";

    for (int t = 0; t < (int) setting.tracks.size(); ++t)
    {
        const auto& track = setting.tracks[(size_t) t];
        out << "  " << (t + 1) << ". " << track.name << "\n";

        if (track.liveInput)
        {
            out << "     live input of a Quenlar Insert, gain " << gainText (track.gain) << "\n";
            continue;
        }

        out << "     size " << (track.size >= 0 ? juce::String (track.size) + " bytes" : juce::String ("unknown (file not readable)"))
            << ", gain " << gainText (track.gain) << "\n"
            << "     SHA-256 " << (track.sha256.isNotEmpty() ? track.sha256 : juce::String ("unknown")) << "\n";
    }

    out << "\n";

    for (int r = 0; r < (int) session.getRounds().size(); ++r)
        writeRound (out, session, session.getRounds()[(size_t) r], r + 1);

    writeSummary (out, session, results);
    // The checksum covers every byte written before it, including the blank line after the tracks
    // and the summary's last line feed.
    const auto checksum = sha256Of (out);
    out << checksumPrefix << checksum << "\n";
    return out;
}

bool verify (const juce::String& log)
{
    // A line feed after the checksum is dropped first, so that the last line is the checksum
    // itself. The body keeps its own final line feed, because compose hashed the text with that
    // line feed included.
    const auto withoutEnd = log.endsWithChar ('\n') ? log.dropLastCharacters (1) : log;
    const auto lastBreak = withoutEnd.lastIndexOfChar ('\n');

    // Text with no line break has no body above a checksum line, so it fails.
    if (lastBreak < 0)
        return false;

    const auto body = withoutEnd.substring (0, lastBreak + 1);
    const auto lastLine = withoutEnd.substring (lastBreak + 1);

    // Each known prefix is tried in turn, and a last line that starts with neither fails.
    for (const auto& prefix : {checksumPrefix, earlierChecksumPrefix})
        if (lastLine.startsWith (prefix))
            return lastLine.substring (prefix.length()) == sha256Of (body);

    return false;
}

juce::String fileNameFor (juce::Time started)
{
    // The time uses hyphens instead of colons, which some file systems do not accept in names.
    return "Quenlar blind test " + started.formatted ("%Y-%m-%d %H-%M-%S") + ".txt";
}

juce::File save (const juce::String& log, const juce::File& folder, juce::Time started)
{
    if (! folder.isDirectory())
        return {};

    // The name is split into its stem and ".txt" so that getNonexistentChildFile can add a number
    // to the stem when a log from the same second already exists.
    const auto file = folder.getNonexistentChildFile (fileNameFor (started).upToLastOccurrenceOf (".txt", false, false), ".txt", false);

    // Written beside the target and moved into place, so that a failed write leaves no
    // half log; the bytes are the UTF-8 text exactly as composed, without a byte-order mark.
    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream out (temporary.getFile());
        const auto utf8 = log.toUTF8();

        // Dropping the null terminator makes the file hold exactly the bytes that sha256Of hashed.
        if (out.failedToOpen() || ! out.write (utf8.getAddress(), utf8.sizeInBytes() - 1))
            return {};

        // Flushing before the status check makes a write error show here, before the temporary
        // replaces anything.
        out.flush();

        if (out.getStatus().failed())
            return {};
    }

    // When the move fails, the TemporaryFile's destructor deletes the temporary, so no partial log
    // remains.
    if (! temporary.overwriteTargetFileWithTemporary())
        return {};

    return file;
}
} // namespace BlindTestLog
