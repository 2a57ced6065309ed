/*
 * Checks revealedNameFor, which shows an exported file's stored name, or the fixed "No stored name
 * found" text for a file exported with an empty name, a non-audio file, or a missing path.
 */
#include "exportfile/Reveal.h"
#include "support/AudioFixtures.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

TEST (Reveal, ShowsTheStoredNameOrSaysThereIsNone)
{
    const TemporaryFolder temporary;
    const auto processor = makePreparedProcessor (48000.0);
    const auto name = juce::String::fromUTF8 ("Caf\xc3\xa9 (final mix).flac");

    const auto exported = temporary.file ("A.wav");
    const auto exportedWithoutName = temporary.file ("B.wav");
    const auto text = temporary.file ("notes.txt");
    ASSERT_TRUE (processor->writeExportWav (makeRamp (2, 100), exported, name));
    // An export given an empty name counts as having no stored name.
    ASSERT_TRUE (processor->writeExportWav (makeRamp (2, 100), exportedWithoutName, ""));
    ASSERT_TRUE (text.replaceWithText ("hello"));

    const std::pair<juce::File, juce::String> cases[] = {
        {exported, name},
        {exportedWithoutName, "No stored name found"},
        {text, "No stored name found"},
        {temporary.file ("missing.wav"), "No stored name found"},
    };

    for (const auto& [file, shown] : cases)
        EXPECT_EQ (revealedNameFor (processor->getFormatManager(), file), shown) << file.getFileName();
}
