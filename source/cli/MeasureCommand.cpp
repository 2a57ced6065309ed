/*
 * Runs the measure subcommand. It parses the options, then measures every operand in parallel
 * behind a progress bar and reports each file that failed. It then computes the plug-in's match
 * gains over the files that loaded and prints either an aligned table or JSON, and can also write
 * the short-term curves to CSV. The progress bar is destroyed before anything is printed, so it
 * has already been wiped. A failed file and a curve file that could not be written both give the
 * someFilesFailed status.
 */
#include "cli/MeasureCommand.h"

#include "analysis/LoudnessFigures.h"
#include "analysis/MatchGains.h"
#include "cli/Arguments.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/HelpText.h"
#include "cli/JsonText.h"
#include "cli/ParallelMeasurement.h"
#include "cli/ProgressBar.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace
{
// matchTheSet refuses to match below this count. runMeasureCommand uses it too, to tell that
// refusal apart from a set larger than numSlots.
constexpr int minimumTracksToMatch = 2;

/** The loudness match over the measured files, as the plug-in's "Match LUFS" computes it
    for its rows; absent when the plug-in would refuse to match (fewer than two tracks with
    a measurable loudness) or could not hold them all (more than its ten rows). */
struct SetMatch
{
    // Indexed by position in the results, not by slot, so a gain lines up with its file even when
    // earlier files failed.
    std::vector<std::optional<double>> gainDb; // per file, absent for a failed file
    // Stays at the unmeasured floor when no match is made.
    double matchedLoudness = TrackSlot::unmeasured;
};

// The loaded files fill slots 0..n-1 in order, with only their loudness and true peak copied in.
// For example, with five results where files 1 and 3 failed, measured = {0, 2, 4}; slot 2's gain
// goes back to gainDb[4].
std::optional<SetMatch> matchTheSet (const std::vector<TrackFiles::Loaded>& results)
{
    std::vector<size_t> measured;

    for (size_t i = 0; i < results.size(); ++i)
        if (results[i].failure.isEmpty())
            measured.push_back (i);

    // Two is the least a match can use, and numSlots is the most the slots can hold.
    if (measured.size() < (size_t) minimumTracksToMatch || measured.size() > (size_t) numSlots)
        return std::nullopt;

    std::array<TrackSlot, numSlots> slots;

    for (size_t s = 0; s < measured.size(); ++s)
    {
        const auto& summary = results[measured[s]].summary;
        slots[s].loaded = true;
        slots[s].loudness = summary.loudness;
        slots[s].truePeak = summary.truePeak;
    }

    // The gains are read back from each slot's matchGainDb below; the returned value says whether
    // a match was made and at what loudness.
    const auto gains = computeMatchGains (slots);

    // The match can still be refused when the loaded tracks have too few measurable loudnesses.
    // The caller reports that case, because this function returns no reason.
    if (! gains.matched)
        return std::nullopt;

    SetMatch match;
    // resize fills every entry with nullopt, so failed files and unmeasurable tracks keep no gain.
    match.gainDb.resize (results.size());
    match.matchedLoudness = gains.matchedLoudness;

    // A track without a measurable loudness stays at 0 dB in the plug-in, but that is no
    // gain the match chose for it, so it has none here.
    for (size_t s = 0; s < measured.size(); ++s)
        if (slots[s].loudness > TrackSlot::unmeasured)
            match.gainDb[measured[s]] = slots[s].matchGainDb;

    return match;
}

/** Peak-to-loudness ratio: true peak minus integrated loudness, when both were measured. */
double peakToLoudness (const TrackSummary& summary)
{
    // Either figure at or below the floor makes the ratio unmeasured too, so it prints as "-" or
    // null.
    if (summary.truePeak <= TrackSlot::unmeasured || summary.loudness <= TrackSlot::unmeasured)
        return TrackSlot::unmeasured;

    return summary.truePeak - summary.loudness;
}

/** The short-term curves of the measured files as CSV: the time in seconds at the end of each
    3 s window, then one column per file (empty once its curve has ended). */
bool writeCurves (const juce::File& file, const std::vector<TrackFiles::Loaded>& results)
{
    // One column for the time, then one per loaded file in results order; failed files get no
    // column.
    juce::StringArray header{"time_s"};
    size_t points = 0;

    for (const auto& result : results)
    {
        if (result.failure.isNotEmpty())
            continue;

        // replaceCharacters maps each of the four characters to a space, so a file name cannot
        // split a field or a row.
        header.add (result.given.replaceCharacters (",\"\r\n", "    "));
        // The row count comes from the longest curve.
        points = std::max (points, result.summary.loudnessCurve.size());
    }

    juce::String text = header.joinIntoString (",") + "\n";

    for (size_t k = 0; k < points; ++k)
    {
        // Row k is stamped with the end of its window, (k + 1) × curveInterval seconds.
        text << JsonText::number ((double) (k + 1) * LoudnessFigures::curveInterval);

        for (const auto& result : results)
        {
            if (result.failure.isNotEmpty())
                continue;

            const auto& curve = result.summary.loudnessCurve;
            // A curve that has ended leaves an empty cell, so the later columns keep their places.
            text << "," << (k < curve.size() ? juce::String (curve[k], 2) : juce::String());
        }

        text << "\n";
    }

    // Written as plain 8-bit text with no byte-order mark and with \n line ends. A false return
    // means the file could not be written.
    return file.replaceWithText (text, false, false, "\n");
}

/** Fixed decimals. A figure that rounds to zero has no sign: "-0.00" would claim a
    direction that the figure does not have. */
juce::String formatNumber (double value, int decimals)
{
    const auto text = juce::String (value, decimals);
    // For example, -0.001 at two decimals gives "-0.00", which holds only '-', '0' and '.', so the
    // sign is dropped; "-0.10" keeps its sign.
    return text.startsWithChar ('-') && text.containsOnly ("-0.") ? text.substring (1) : text;
}

/** A figure as the window shows it: two decimals, hidden (here "-") when not measured. */
juce::String shownMeasurement (double value)
{
    return value > TrackSlot::unmeasured ? formatNumber (value, 2) : juce::String ("-");
}

juce::String shownGain (const std::optional<SetMatch>& match, size_t file)
{
    if (! match.has_value() || ! match->gainDb[file].has_value())
        return "-";

    // A raise is marked with its sign, as the window shows it; no gain is plain 0.00.
    const auto text = formatNumber (*match->gainDb[file], 2);
    // For example, 1.5 gives "+1.50", 0 gives "0.00" and -2.25 gives "-2.25".
    return text.containsOnly ("0.") || text.startsWithChar ('-') ? text : "+" + text;
}

void printTable (const std::vector<TrackFiles::Loaded>& results, const std::optional<SetMatch>& match)
{
    std::vector<juce::StringArray> rows;
    rows.push_back ({"FILE", "RATE (HZ)", "LOUDNESS (LUFS)", "TRUE PEAK (DBTP)", "MOMENTARY MAX", "SHORT-TERM MAX", "RANGE (LU)", "PLR (DB)", "MATCH GAIN (DB)"});

    for (size_t i = 0; i < results.size(); ++i)
    {
        const auto& result = results[i];

        if (result.failure.isNotEmpty())
            continue;

        rows.push_back ({result.given,
                         JsonText::number (result.summary.hostSampleRate),
                         shownMeasurement (result.summary.loudness),
                         shownMeasurement (result.summary.truePeak),
                         shownMeasurement (result.summary.momentaryMax),
                         shownMeasurement (result.summary.shortTermMax),
                         shownMeasurement (result.summary.loudnessRange),
                         shownMeasurement (peakToLoudness (result.summary)),
                         shownGain (match, i)});
    }

    // Only the header is left when every file failed, so no table and no match line are printed.
    if (rows.size() == 1)
        return;

    // Each column is as wide as its longest cell, header included.
    std::vector<int> widths ((size_t) rows.front().size(), 0);

    for (const auto& row : rows)
        for (int c = 0; c < row.size(); ++c)
            widths[(size_t) c] = juce::jmax (widths[(size_t) c], row[c].length());

    for (const auto& row : rows)
    {
        // The file name is left-aligned, the figures right-aligned so their points line up.
        auto line = row[0].paddedRight (' ', widths[0]);

        for (int c = 1; c < row.size(); ++c)
            line << "  " << row[c].paddedLeft (' ', widths[(size_t) c]);

        // trimEnd drops any padding left at the end of the line.
        Console::printResult (line.trimEnd());
    }

    if (match.has_value())
        Console::printResult ("Matched loudness: " + shownMeasurement (match->matchedLoudness) + " LUFS");
}

void printJson (const std::vector<TrackFiles::Loaded>& results, const std::optional<SetMatch>& match)
{
    juce::StringArray entries;

    for (size_t i = 0; i < results.size(); ++i)
    {
        const auto& result = results[i];
        // Each entry is indented four spaces inside the "files" array.
        juce::String entry ("    {\"file\": " + JsonText::string (result.given));

        if (result.failure.isNotEmpty())
        {
            // A failed file carries only its name and its error.
            entry << ", \"error\": " << JsonText::string (result.failure) << "}";
            entries.add (entry);
            continue;
        }

        const auto& summary = result.summary;
        // A file has no gain when there is no match or when its loudness was not measurable.
        const auto gain = match.has_value() ? match->gainDb[i] : std::nullopt;

        entry << ", \"sampleRate\": " << JsonText::number (summary.fileSampleRate)
              << ", \"hostRate\": " << JsonText::number (summary.hostSampleRate)
              << ", \"channels\": " << summary.channels
              << ", \"integratedLoudness\": " << JsonText::measurement (summary.loudness)
              << ", \"truePeak\": " << JsonText::measurement (summary.truePeak)
              << ", \"fileLoudness\": " << JsonText::measurement (summary.fileLoudness)
              << ", \"momentaryMax\": " << JsonText::measurement (summary.momentaryMax)
              << ", \"shortTermMax\": " << JsonText::measurement (summary.shortTermMax)
              << ", \"loudnessRange\": " << JsonText::measurement (summary.loudnessRange)
              << ", \"plr\": " << JsonText::measurement (peakToLoudness (summary))
              << ", \"matchGainDb\": " << (gain.has_value() ? JsonText::number (*gain) : juce::String ("null"))
              << "}";
        entries.add (entry);
    }

    // The newline before the closing bracket is added only when there are entries, so an empty
    // list prints as "[" followed by "  ]".
    Console::printResult ("{\n  \"files\": [\n" + entries.joinIntoString (",\n") + (entries.isEmpty() ? "" : "\n") + "  ],");
    Console::printResult ("  \"matchedLoudness\": " + (match.has_value() ? JsonText::number (match->matchedLoudness) : juce::String ("null")));
    Console::printResult ("}");
}
} // namespace

int runMeasureCommand (const juce::StringArray& arguments)
{
    // help and json are flags; host-rate and curve each take a value.
    const auto parsed = Arguments::parse (arguments, {{"help", false}, {"json", false}, {"host-rate", true}, {"curve", true}});

    if (parsed.error.isNotEmpty())
        return Console::usageError ("measure", parsed.error);

    if (parsed.has ("help"))
    {
        Console::printResult (HelpText::measure());
        return ExitStatus::success;
    }

    // A rate of 0 tells measureAlone to use each file's own sample rate.
    double hostRate = 0.0;

    if (parsed.has ("host-rate"))
    {
        const auto rate = Arguments::parseHostRate (parsed.valueOf ("host-rate"));

        if (rate.problem.isNotEmpty())
            return Console::usageError ("measure", rate.problem);

        hostRate = rate.rate;
    }

    if (parsed.operands.isEmpty())
        return Console::usageError ("measure", "no file given");

    std::vector<TrackFiles::Loaded> results;

    {
        // The scope ends the progress bar, which wipes it, before any failure or result is
        // printed.
        ProgressBar progress ("measuring", parsed.operands.size());
        // The callback runs on the worker threads; advance only bumps an atomic count.
        results = measureInParallel (parsed.operands, hostRate, [&progress]
                                     { progress.advance(); });
    }

    int failures = 0;

    for (const auto& result : results)
    {
        if (result.failure.isNotEmpty())
        {
            Console::printFileFailure (result.given, result.failure);
            ++failures;
        }
    }

    const auto measured = (int) results.size() - failures;

    // More files than slots means no match can be made, so the reason is given here. matchTheSet
    // then returns nothing without a message.
    if (measured > numSlots)
        Console::printMessage ("quenlar measure: no match gains: the plug-in matches at most " + juce::String (numSlots) + " tracks at a time");

    const auto match = matchTheSet (results);

    // With a count in range, a refused match can only come from unmeasurable loudness. With fewer
    // than two measured files, no message is printed.
    if (! match.has_value() && measured >= minimumTracksToMatch && measured <= numSlots)
        Console::printMessage ("quenlar measure: no match gains: fewer than two files have a measurable loudness");

    // The curve is written only when at least one file loaded. A write that fails counts as a
    // failure for the exit status.
    if (parsed.has ("curve") && measured > 0)
    {
        const auto curveFile = Arguments::fileFromOperand (parsed.valueOf ("curve"));

        if (! writeCurves (curveFile, results))
        {
            Console::printMessage ("quenlar measure: could not write the curve to " + curveFile.getFullPathName());
            ++failures;
        }
    }

    if (parsed.has ("json"))
        printJson (results, match);
    else
        printTable (results, match);

    // Failed files and an unwritten curve both lead here.
    return failures > 0 ? ExitStatus::someFilesFailed : ExitStatus::success;
}
