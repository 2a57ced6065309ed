#include "cli/ExportCommand.h"

#include "cli/Arguments.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/HelpText.h"
#include "cli/ProgressBar.h"
#include "cli/TrackFiles.h"
#include "engine/QuenlarAudioProcessor.h"
#include "engine/RowOrder.h"
#include "export/BlindExport.h"

#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace
{
constexpr int blockSize = 512;
constexpr int loudnessMatchJob = 0;
constexpr int minimumTracksToMatch = 2;

struct ExportOptions
{
    juce::File folder;
    juce::String name;
    ExportSamples samples = ExportSamples::commonSpan;
    double hostRate = 0.0; // 0: the highest of the files' own rates
    std::optional<int64_t> seed;
    bool match = false;
    bool showKey = false;
    juce::StringArray files;
};

/** Without a rate given, the tracks play at the highest of their own rates, so that none
    of them is made to lose high frequencies (the engine's conversion has no low-pass
    filter) and a set at one rate is written unconverted. */
double highestOwnRate (QuenlarAudioProcessor& processor, const juce::StringArray& files)
{
    double highest = 0.0;

    for (const auto& file : files)
        highest = juce::jmax (highest, TrackFiles::probe (processor, Arguments::fileFromOperand (file)).sampleRate);

    return highest;
}

/** Runs the plug-in's own "Match LUFS" on the loaded tracks and waits for it. */
bool applyLoudnessMatch (QuenlarAudioProcessor& processor)
{
    processor.startAnalysis (loudnessMatchJob);

    while (processor.analysisStatus() == AnalysisStatus::running)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    return processor.analysisStatus() == AnalysisStatus::finished && processor.matchApplied();
}

/** Moves the progress bar on as each file is finished. */
class FileProgress : public ExportObserver
{
public:
    explicit FileProgress (ProgressBar& barToUse)
        : bar (barToUse)
    {
    }

    void fileFinished (int) override { bar.advance(); }

private:
    ProgressBar& bar;
};

/** Why a name for the files is refused, or nothing when it is fine: a name that would hide
    the files (a leading dot, or "." and "..") or carry control characters into them. */
juce::String problemWithName (const juce::String& name)
{
    for (auto character = name.getCharPointer(); ! character.isEmpty(); ++character)
        if (*character < 0x20 || *character == 0x7f)
            return "--name must not contain control characters";

    if (name.trimStart().startsWithChar ('.'))
        return "--name must not start with a dot";

    return {};
}

bool prepareFolder (const juce::File& folder)
{
    if (folder.isDirectory())
        return true;

    return ! folder.exists() && folder.createDirectory().wasOk() && folder.isDirectory();
}

int exportTracks (const ExportOptions& options)
{
    QuenlarAudioProcessor processor;
    const auto hostRate = options.hostRate > 0.0 ? options.hostRate : highestOwnRate (processor, options.files);
    int failures = 0;

    // Every file goes to the next free row, so that a file that fails leaves no gap in the
    // letters.
    std::vector<juce::String> givenForSlot;

    {
        ProgressBar progress ("loading", options.files.size());

        if (hostRate > 0.0)
            processor.prepareToPlay (hostRate, blockSize);

        for (const auto& file : options.files)
        {
            const auto loaded = TrackFiles::loadIntoSlot (processor, (int) givenForSlot.size(), file);
            progress.advance();

            if (loaded.failure.isNotEmpty())
            {
                progress.finish();
                Console::printFileFailure (file, loaded.failure);
                ++failures;
                continue;
            }

            givenForSlot.push_back (file);
        }
    }

    const auto tracks = processor.getNumLoadedTracks();

    if (tracks == 0)
    {
        Console::printMessage ("quenlar export: nothing to export: no file could be loaded");
        return ExitStatus::someFilesFailed;
    }

    if (options.match)
    {
        if (tracks < minimumTracksToMatch)
        {
            Console::printMessage ("quenlar export: --match needs at least two tracks; the track is written unmatched");
        }
        else if (! applyLoudnessMatch (processor))
        {
            Console::printMessage ("quenlar export: the loudness match could not run; nothing was written");
            return ExitStatus::someFilesFailed;
        }
    }

    if (! prepareFolder (options.folder))
    {
        Console::printFileFailure (options.folder.getFullPathName(), "cannot be made into a folder to export to");
        return ExitStatus::someFilesFailed;
    }

    std::vector<int> rowOrder;
    juce::Random random (options.seed.has_value() ? *options.seed : juce::Random::getSystemRandom().nextInt64());
    RowOrder::shuffleRows (rowOrder, processor, random);

    ExportRequest request{options.folder, rowOrder, options.name};
    request.samples = options.samples;

    if (options.seed.has_value())
        request.ditherSeed = (uint64_t) *options.seed;

    if (options.samples != ExportSamples::commonSpan)
        Console::printMessage ("quenlar export: " + (options.samples == ExportSamples::exact ? BlindExport::exactSamplesWarning : BlindExport::wholeTracksWarning));

    // The plug-in's own export: each file under a hidden temporary name until it is complete,
    // never replacing a file, one suffix for the whole set.
    ExportOutcome outcome;
    {
        ProgressBar progress ("writing", tracks);
        FileProgress observer (progress);
        outcome = runExport (processor, request, &observer);
        progress.finish();
    }

    for (const auto& clipped : outcome.clippedFiles)
        Console::printMessage (clipped.fileName + ": " + juce::String (clipped.samples) + " samples above full scale clipped");

    // Only the letter's file is named: the source would give the order away.
    for (int i = 0; i < outcome.failedFiles.size(); ++i)
    {
        if (outcome.failedFiles[i].endsWith (".wav"))
            Console::printFileFailure (options.folder.getChildFile (outcome.failedFiles[i]).getFullPathName(),
                                       "could not be written: " + outcome.failureReasons[i]);
        else
            Console::printMessage ("quenlar export: nothing was written: " + outcome.failureReasons[i]);

        ++failures;
    }

    for (const auto& written : outcome.writtenFiles)
    {
        const auto path = written.file.getFullPathName();
        Console::printResult (options.showKey ? path + "\t" + givenForSlot[(size_t) written.slot] : path);
    }

    if (failures > 0)
        return ExitStatus::someFilesFailed;

    return outcome.clippedFiles.empty() ? ExitStatus::success : ExitStatus::exportedWithClipping;
}
} // namespace

int runExportCommand (const juce::StringArray& arguments)
{
    const auto parsed = Arguments::parse (arguments, {{"help", false}, {"to", true}, {"name", true}, {"host-rate", true}, {"seed", true}, {"match", false}, {"show-key", false}, {"whole-tracks", false}, {"exact", false}});

    if (parsed.error.isNotEmpty())
        return Console::usageError ("export", parsed.error);

    if (parsed.has ("help"))
    {
        Console::printResult (HelpText::exportTracks());
        return ExitStatus::success;
    }

    ExportOptions options;

    if (! parsed.has ("to") || parsed.valueOf ("to").isEmpty())
        return Console::usageError ("export", "--to FOLDER is required");

    options.folder = Arguments::fileFromOperand (parsed.valueOf ("to"));
    options.name = parsed.valueOf ("name");

    if (const auto problem = problemWithName (options.name); problem.isNotEmpty())
        return Console::usageError ("export", problem);

    if (parsed.has ("exact") && parsed.has ("whole-tracks"))
        return Console::usageError ("export", "--exact already keeps whole tracks; give one of them");

    if (parsed.has ("exact"))
        options.samples = ExportSamples::exact;
    else if (parsed.has ("whole-tracks"))
        options.samples = ExportSamples::wholeTracks;

    options.match = parsed.has ("match");
    options.showKey = parsed.has ("show-key");
    options.files = parsed.operands;

    if (parsed.has ("host-rate"))
    {
        const auto rate = Arguments::parseHostRate (parsed.valueOf ("host-rate"));

        if (rate.problem.isNotEmpty())
            return Console::usageError ("export", rate.problem);

        options.hostRate = rate.rate;
    }

    if (parsed.has ("seed"))
    {
        options.seed = Arguments::parseInteger (parsed.valueOf ("seed"));

        if (! options.seed.has_value())
            return Console::usageError ("export", "--seed needs a whole number, not '" + parsed.valueOf ("seed") + "'");
    }

    if (options.files.isEmpty())
        return Console::usageError ("export", "no file given");

    if (options.files.size() > numSlots)
        return Console::usageError ("export", "at most " + juce::String (numSlots) + " files, one per row (A to J)");

    return exportTracks (options);
}
