// Reading the stored name of an exported file whose name sits behind 32 MB of empty chunks
// (a crafted file: four million 8-byte chunk headers), against reading the same file's bytes
// into memory in one go, in the same run on the same file.

#include "engine/QuenlarAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

namespace
{
using Clock = std::chrono::steady_clock;

double secondsSince (Clock::time_point start)
{
    return std::chrono::duration<double> (Clock::now() - start).count();
}

std::string littleEndian (uint32_t value)
{
    // Writes the four bytes lowest first, as RIFF sizes are stored: 0x12345678 becomes 78 56 34
    // 12.
    const char bytes[] = {(char) (value & 0xff), (char) ((value >> 8) & 0xff), (char) ((value >> 16) & 0xff), (char) (value >> 24)};
    return std::string (bytes, 4);
}

juce::File writeFileOfEmptyChunks (const juce::File& folder)
{
    // 4 << 20 is 4,194,304 headers of 8 bytes each, 32 MB in all, each declaring a size of 0 so no
    // payload follows.
    constexpr int emptyChunks = 4 << 20;
    const std::string empty = "junk" + littleEndian (0);
    // The RIFF size is left 0 here and filled in once the whole file is assembled.
    std::string bytes = "RIFF" + littleEndian (0) + "WAVE";
    bytes.reserve (bytes.size() + (size_t) emptyChunks * empty.size() + 64);

    for (int i = 0; i < emptyChunks; ++i)
        bytes += empty;

    std::string name = "Deep.wav";

    // Each byte of the name is XORed with a fixed value before it is stored; the check below
    // expects readStoredName to give back the plain name.
    for (auto& c : name)
        c = (char) (c ^ 0xa5);

    bytes += "qnln" + littleEndian ((uint32_t) name.size()) + name;
    // The RIFF size counts everything after its own 8-byte header, so it is the total length minus
    // 8.
    bytes.replace (4, 4, littleEndian ((uint32_t) (bytes.size() - 8)));

    const auto file = folder.getChildFile ("deep.wav");
    file.replaceWithData (bytes.data(), bytes.size());
    return file;
}

void RevealBehindEmptyChunksAgainstReadingTheFile (benchmark::State& state)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("quenlar-reveal-bench", {}, false);
    folder.createDirectory();
    // HOME points at the scratch folder for the rest of the process, so paths built from it
    // resolve there.
    setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);

    const auto file = writeFileOfEmptyChunks (folder);
    QuenlarAudioProcessor processor;
    double revealSeconds = 0.0, readSeconds = 0.0;
    int rounds = 0;
    bool found = true;

    for (auto _ : state)
    {
        auto start = Clock::now();
        found = found && processor.readStoredName (file) == "Deep.wav";
        const auto reveal = secondsSince (start);

        start = Clock::now();
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        benchmark::DoNotOptimize (bytes.getData());
        const auto read = secondsSince (start);

        revealSeconds += reveal;
        readSeconds += read;
        ++rounds;
        // Only the name lookup is reported as the iteration's time; reading the file is kept for
        // the counters and their ratio.
        state.SetIterationTime (reveal);
    }

    if (! found)
        state.SkipWithError ("the stored name was not found");

    state.counters["reveal_ms"] = revealSeconds * 1000.0 / rounds;
    state.counters["read_file_ms"] = readSeconds * 1000.0 / rounds;
    state.counters["ratio_to_read_file"] = revealSeconds / readSeconds;
    state.counters["file_MB"] = (double) file.getSize() / (1024.0 * 1024.0);

    folder.deleteRecursively();
}
} // namespace

BENCHMARK (RevealBehindEmptyChunksAgainstReadingTheFile)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (3);
