#pragma once

#include "blindtest/BlindTestResults.h"
#include "blindtest/BlindTestSession.h"

#include <vector>

/** The result log: a UTF-8 text a person can read, whose last line holds a checksum, the
    SHA-256 of every byte above it, so that an accidental change shows. It is no signature:
    anyone who edits the log can recompute it. Lines end with a bare line feed on every
    platform, so that the checksum does not depend on where the log was written. */
namespace BlindTestLog
{
/** What the log says about one original track's file, or about the live input of an Insert. */
struct TrackFile
{
    juce::String name;
    /** Size in bytes, -1 when the file could not be read. */
    juce::int64 size = -1;
    /** SHA-256 of the file's bytes in lower-case hex; empty when the file could not be read. */
    juce::String sha256;
    /** The gain the track played at, linear. */
    float gain = 1.0f;
    /** The live input of a Quenlar Insert, named after its row: there is no file to describe. */
    bool liveInput = false;
};

/** The setting of a test that is not in its rounds. */
struct Setting
{
    juce::Time started;
    double hostSampleRate = 0.0;
    bool loudnessMatched = false;
    std::vector<TrackFile> tracks;
};

/** Reads a file's size and SHA-256; a file that has gone leaves both unknown. */
TrackFile describeFile (const juce::File& file, const juce::String& name, float gain);

/** An Insert's live input, by its row's name. */
TrackFile describeLiveInput (const juce::String& name, float gain);

/** The SHA-256 of the text's UTF-8 bytes, in lower-case hex. */
juce::String sha256Of (const juce::String& text);

/** The whole log, ending with its checksum line. */
juce::String compose (const Setting& setting, const BlindTestSession& session, const BlindTestResults& results);

/** True when the last line is a checksum line that matches the text above it: the log has
    not been changed by accident. A deliberate edit with a recomputed checksum passes too. */
bool verify (const juce::String& log);

/** The log's file name for the time the test started, such as
    "Quenlar blind test 2026-12-13 14-03-05.txt". */
juce::String fileNameFor (juce::Time started);

/** Writes the log into the folder, never over an existing file; returns the file written, or
    a non-existent file when writing failed. */
juce::File save (const juce::String& log, const juce::File& folder, juce::Time started);
} // namespace BlindTestLog
