/*
 * Tests how the processor finds, moves, reads and writes its preferences file. Each case runs
 * inside a TemporaryHome, so every path here resolves under a throwaway home folder. The helpers
 * build the expected old and new paths, plant file contents before a processor is constructed, and
 * read raw bytes back so saved files can be compared exactly against initialFile. Reading is
 * checked through a processor built after the file is written, and writing through savePreferences
 * or through the files left after a processor's scope ends.
 */
#include "engine/QuenlarAudioProcessor.h"
#include "support/ProcessorTestAccess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace
{
// Expected location when XDG_CONFIG_HOME is unset or unusable: .config in the home folder, then a
// fixed subfolder, then Preferences.xml.
juce::File preferencesIn (const TemporaryHome& home)
{
    return home.folder().getChildFile (".config").getChildFile ("Quenlar").getChildFile ("Preferences.xml");
}

/** Where earlier versions kept the file. */
juce::File oldPreferencesIn (const TemporaryHome& home)
{
    // Used only to plant a file before construction, and then to check whether it was moved away
    // or left alone.
    return home.folder().getChildFile ("Music").getChildFile ("Tolvane").getChildFile ("Quenlar").getChildFile ("Preferences.xml");
}

/** Sets XDG_CONFIG_HOME for its lifetime (inside a TemporaryHome, which unsets it). */
class ScopedConfigHome
{
public:
    // The final argument 1 makes setenv overwrite any value already present.
    explicit ScopedConfigHome (const juce::String& value) { setenv ("XDG_CONFIG_HOME", value.toRawUTF8(), 1); }
    ~ScopedConfigHome() { unsetenv ("XDG_CONFIG_HOME"); }
};

// Always writes to the new location and creates the parent folders first. An ASSERT inside a void
// helper returns only from the helper, so the calling test goes on even if the write fails.
void writePreferences (const TemporaryHome& home, const juce::String& text)
{
    const auto file = preferencesIn (home);
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // The two false arguments and nullptr write no Unicode header and convert no line endings, so
    // the text reaches disk exactly as given, an empty string included.
    ASSERT_TRUE (file.replaceWithText (text, false, false, nullptr));
}

// Compares raw bytes so line endings and spacing count. A missing file leaves the block empty,
// which gives an empty string.
juce::String fileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.toString();
}

// The exact bytes saved for untouched settings: CRLF line endings, the element wrapped after
// uiZoom, uiShowWaveforms 0 for the initial hideWaveforms of true, and an empty updateSeen.
const char* const initialFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                "\r\n"
                                "<PREFERENCES uiLightMode=\"1\" uiHideInfo=\"0\" uiShowWaveforms=\"0\" uiZoom=\"1.0\"\r\n"
                                "             uiNullMode=\"0\" updateSeen=\"\"/>\r\n";
} // namespace

// Unset, empty and relative values of XDG_CONFIG_HOME all fall back to .config in the home folder;
// only the absolute path is used as given.
TEST (Preferences, LiveWhereThePlatformKeepsSettings)
{
    const TemporaryHome home;
    const auto elsewhere = home.folder().getChildFile ("elsewhere");

    struct Case
    {
        // An empty string is a separate case from nullopt: the variable is set, but to nothing.
        std::optional<juce::String> configHome; // absent: unset
        juce::File folder;
    };

    const Case cases[] = {
        {std::nullopt, home.folder().getChildFile (".config")},
        {juce::String(), home.folder().getChildFile (".config")},
        {juce::String ("relative/config"), home.folder().getChildFile (".config")},
        {elsewhere.getFullPathName(), elsewhere},
    };

    for (const auto& c : cases)
    {
        // value_or gives the unset case a readable label in failure output.
        SCOPED_TRACE (c.configHome.value_or ("unset"));
        // Declared inside the loop, so the destructor unsets the variable at the end of each case,
        // before the next case sets it again.
        std::optional<ScopedConfigHome> configHome;

        if (c.configHome.has_value())
            configHome.emplace (*c.configHome);

        // Built after the variable is set, so the path it reports reflects this case's
        // environment.
        QuenlarAudioProcessor processor;
        EXPECT_EQ (processor.getPreferencesFile(), c.folder.getChildFile ("Quenlar").getChildFile ("Preferences.xml"));

        processor.setLightMode (false);
        processor.savePreferences();
        EXPECT_TRUE (processor.getPreferencesFile().existsAsFile());
        // Checks in all four cases that saving never creates a Music folder as a side effect.
        EXPECT_FALSE (home.folder().getChildFile ("Music").exists()) << "nothing goes into the music folder any more";
    }
}

// The file is moved with its bytes unchanged, and its emptied parent folders are removed up to,
// but not including, Music. No extra entry is left in the new folder. Once the new place holds a
// file, a file that reappears in the old place is neither read nor touched.
TEST (Preferences, AFileInTheOldPlaceIsMovedOnce)
{
    const TemporaryHome home;
    const juce::String earlier ("<PREFERENCES uiLightMode=\"0\" uiZoom=\"1.5\" updateSeen=\"1.0.7\"/>");
    const auto oldFile = oldPreferencesIn (home);
    ASSERT_TRUE (oldFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (oldFile.replaceWithText (earlier));

    {
        // Scoped, so this processor is gone before the file checks below run.
        const QuenlarAudioProcessor processor;
        EXPECT_FALSE (processor.lightMode());
        EXPECT_EQ (processor.zoom(), 1.5f);
        EXPECT_EQ (processor.updateSeen(), "1.0.7");
    }

    // earlier has no line breaks, so the default line-ending conversion in replaceWithText left
    // its bytes as written.
    EXPECT_EQ (fileBytes (preferencesIn (home)), earlier) << "moved as it was";
    EXPECT_FALSE (oldFile.exists());
    EXPECT_FALSE (home.folder().getChildFile ("Music").getChildFile ("Tolvane").exists()) << "the emptied folders go too";
    EXPECT_TRUE (home.folder().getChildFile ("Music").isDirectory()) << "the music folder itself stays";
    // A single entry in the new folder means no temporary or partial copy was left behind by the
    // move.
    EXPECT_EQ (preferencesIn (home).getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "no partial copy is left beside it";

    // Once the new place holds a file, the old place is never read again.
    ASSERT_TRUE (oldFile.getParentDirectory().createDirectory().wasOk());
    // Different values from the moved file: if this file were read, lightMode would be true and
    // zoom 2.0.
    ASSERT_TRUE (oldFile.replaceWithText ("<PREFERENCES uiLightMode=\"1\" uiZoom=\"2.0\"/>"));

    const QuenlarAudioProcessor later;
    EXPECT_FALSE (later.lightMode());
    EXPECT_EQ (later.zoom(), 1.5f);
    EXPECT_TRUE (oldFile.existsAsFile()) << "a file it does not read is left alone";
    EXPECT_EQ (fileBytes (preferencesIn (home)), earlier);
}

// When the new folder cannot be created, the old file is read where it is. Neither that file nor
// the file blocking the folder changes.
TEST (Preferences, AnOldFileThatCannotBeMovedIsReadWhereItIs)
{
    const TemporaryHome home;
    const juce::String earlier ("<PREFERENCES uiLightMode=\"0\" uiHideInfo=\"1\"/>");
    const auto oldFile = oldPreferencesIn (home);
    ASSERT_TRUE (oldFile.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (oldFile.replaceWithText (earlier));

    // A file where the settings folder should be: no folder can be made there.
    ASSERT_TRUE (home.folder().getChildFile (".config").replaceWithText ("not a folder"));

    const QuenlarAudioProcessor processor;
    EXPECT_FALSE (processor.lightMode());
    EXPECT_TRUE (processor.hideInfo());
    EXPECT_EQ (fileBytes (oldFile), earlier) << "kept where it was, unchanged";
    // The blocking file keeps its text, so the failed move did not overwrite it.
    EXPECT_EQ (fileBytes (home.folder().getChildFile (".config")), juce::String ("not a folder"));
}

// Turning playFromStart off adds uiPlayFromStart="0" to the file. Turning it back on drops the
// attribute, so the default state saves exactly as initialFile.
TEST (Preferences, PlayFromStartIsRemembered)
{
    const TemporaryHome home;

    {
        QuenlarAudioProcessor processor;
        // ASSERT stops the test if the initial value is not on, since everything below relies on a
        // change from on to off.
        ASSERT_TRUE (processor.playFromStart());
        processor.setPlayFromStart (false);
        processor.savePreferences();
    }

    // Read after the scope closes, with the value saved by the processor above.
    EXPECT_TRUE (fileBytes (preferencesIn (home)).contains ("uiPlayFromStart=\"0\""));

    {
        QuenlarAudioProcessor processor;
        EXPECT_FALSE (processor.playFromStart());
        processor.setPlayFromStart (true);
        processor.savePreferences();
    }

    // On again, the file has the form it had before the setting was remembered.
    EXPECT_EQ (fileBytes (preferencesIn (home)), juce::String (initialFile));
    // A temporary processor reads back the file saved just above.
    EXPECT_TRUE (QuenlarAudioProcessor().playFromStart());
}

// With no file, construction gives the initial values and does not create a file just by existing.
TEST (Preferences, WithoutAFileTheInitialValuesHold)
{
    const TemporaryHome home;
    const QuenlarAudioProcessor processor;
    EXPECT_TRUE (processor.lightMode());
    EXPECT_FALSE (processor.hideInfo());
    EXPECT_TRUE (processor.hideWaveforms());
    EXPECT_EQ (processor.zoom(), 1.0f);
    EXPECT_TRUE (processor.updateSeen().isEmpty());
    EXPECT_FALSE (preferencesIn (home).exists());
}

// Saving unchanged settings still writes every attribute.
TEST (Preferences, TheInitialValuesAreWrittenByteForByte)
{
    const TemporaryHome home;
    QuenlarAudioProcessor processor;
    processor.savePreferences();
    EXPECT_EQ (fileBytes (preferencesIn (home)), juce::String (initialFile));
}

// Moves each field away from its initial value, so every attribute shows its written form:
// booleans as 0 or 1, uiShowWaveforms as the inverse of hideWaveforms, and zoom as 1.25.
TEST (Preferences, EveryFieldIsWrittenInItsOwnForm)
{
    const TemporaryHome home;
    QuenlarAudioProcessor processor;
    processor.setLightMode (false);
    processor.setInfoHidden (true);
    processor.setWaveformsHidden (false);
    processor.setZoom (1.25f);
    ProcessorTestAccess::setUpdateSeen (processor, "1.2.0");
    processor.savePreferences();

    EXPECT_EQ (fileBytes (preferencesIn (home)),
               juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                             "\r\n"
                             "<PREFERENCES uiLightMode=\"0\" uiHideInfo=\"1\" uiShowWaveforms=\"1\" uiZoom=\"1.25\"\r\n"
                             "             uiNullMode=\"0\" updateSeen=\"1.2.0\"/>\r\n"));
}

// Saving into a home with no .config builds the whole folder chain. Substring checks print the
// file text on failure.
TEST (Preferences, DarkModeCreatesTheFolders)
{
    const TemporaryHome home;
    ASSERT_FALSE (home.folder().getChildFile (".config").exists());

    QuenlarAudioProcessor processor;
    processor.setLightMode (false);
    processor.savePreferences();

    const auto text = fileBytes (preferencesIn (home));
    EXPECT_TRUE (text.contains ("uiLightMode=\"0\"")) << text;
    EXPECT_TRUE (text.contains ("uiShowWaveforms=\"0\"")) << text;
}

// Whole zooms keep one decimal (1.0, 2.0), while others print their digits (0.75). A fresh
// processor reading each file gets the same float back.
TEST (Preferences, ZoomIsWrittenAsTheFrameworkWritesNumbers)
{
    struct Case
    {
        float zoom;
        const char* written;
    };

    const Case cases[]{{0.75f, "0.75"}, {1.0f, "1.0"}, {1.25f, "1.25"}, {1.5f, "1.5"}, {2.0f, "2.0"}};

    for (const auto& c : cases)
    {
        // A fresh home for each case, so the reader sees only this case's file.
        const TemporaryHome home;
        QuenlarAudioProcessor processor;
        processor.setZoom (c.zoom);
        processor.savePreferences();

        const auto text = fileBytes (preferencesIn (home));
        EXPECT_TRUE (text.contains ("uiZoom=\"" + juce::String (c.written) + "\"")) << text;

        const QuenlarAudioProcessor reader;
        EXPECT_EQ (reader.zoom(), c.zoom);
    }
}

TEST (Preferences, FilesAreReadAsTheFrameworkReadsThem)
{
    struct Expected
    {
        bool lightMode, hideInfo, hideWaveforms;
        float zoom;
        const char* updateSeen;
    };

    struct Case
    {
        const char* file;
        Expected expected;
    };

    // The same values WithoutAFileTheInitialValuesHold expects when there is no file.
    const Expected initial{true, false, true, 1.0f, ""};

    // Only a well-formed PREFERENCES element is read. A different tag, an unclosed element, broken
    // quoting, non-XML and empty text all leave the initial values. An unparsable zoom "abc" reads
    // as 0.0, and 7.5 is kept as read. Booleans are true when they start with 1, t, T, y or Y
    // after leading spaces: " T", "Y" and "yes" are true, while "2", "no", "" and "false" are
    // false. uiNullMode="1" changes none of the checked fields.
    const Case cases[]{
        {"<PREFERENCES uiLightMode=\"0\" uiShowWaveforms=\"true\" uiZoom=\"1.5\"/>", {false, false, false, 1.5f, ""}},
        {"<SETTINGS uiLightMode=\"0\" uiZoom=\"2.0\"/>", initial},
        {"<PREFERENCES uiLightMode=\"0\" uiZoom=\"2.0\">", initial},
        {"<PREFERENCES uiLightMode=\"0 uiZoom=2.0/>", initial},
        {"not xml at all", initial},
        {"", initial},
        {"<PREFERENCES uiZoom=\"abc\"/>", {true, false, true, 0.0f, ""}},
        {"<PREFERENCES uiNullMode=\"1\"/>", initial},
        {"<PREFERENCES updateSeen=\"1.0.7\" uiHideInfo=\"yes\"/>", {true, true, true, 1.0f, "1.0.7"}},
        {"<PREFERENCES uiLightMode=\" T\" uiHideInfo=\"2\" uiShowWaveforms=\"Y\"/>", {true, false, false, 1.0f, ""}},
        {"<PREFERENCES uiLightMode=\"no\" uiHideInfo=\"\" uiShowWaveforms=\"false\"/>", {false, false, true, 1.0f, ""}},
        {"<PREFERENCES uiZoom=\"7.5\"/>", {true, false, true, 7.5f, ""}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const TemporaryHome home;
        // The file is written before the processor exists, because each check reads the values it
        // was constructed with.
        writePreferences (home, c.file);

        const QuenlarAudioProcessor processor;
        EXPECT_EQ (processor.lightMode(), c.expected.lightMode);
        EXPECT_EQ (processor.hideInfo(), c.expected.hideInfo);
        EXPECT_EQ (processor.hideWaveforms(), c.expected.hideWaveforms);
        EXPECT_EQ (processor.zoom(), c.expected.zoom);
        EXPECT_EQ (processor.updateSeen(), juce::String (c.expected.updateSeen));
    }
}

// zoom() keeps whatever was read, but getWindowZoom gives 1.0 for unparsable, zero, negative, NaN,
// very large and too-small values; 0.4 falls back too.
TEST (Preferences, AnUnusableZoomStillGivesAUsableWindow)
{
    for (const auto* zoom : {"abc", "0", "-1", "100", "nan", "0.4"})
    {
        SCOPED_TRACE (zoom);
        const TemporaryHome home;
        writePreferences (home, "<PREFERENCES uiZoom=\"" + juce::String (zoom) + "\"/>");

        const QuenlarAudioProcessor processor;
        EXPECT_EQ (processor.getWindowZoom(), 1.0f);
    }
}

// A directory at the file's path is not read, so the initial values hold. Saving leaves the
// directory and its content in place.
TEST (Preferences, AFolderInPlaceOfTheFileIsIgnored)
{
    const TemporaryHome home;
    ASSERT_TRUE (preferencesIn (home).createDirectory().wasOk());
    ASSERT_TRUE (preferencesIn (home).getChildFile ("keep").create().wasOk());

    QuenlarAudioProcessor processor;
    EXPECT_TRUE (processor.lightMode());
    EXPECT_EQ (processor.zoom(), 1.0f);

    // Saving cannot replace the folder; the running instance keeps its value.
    processor.setLightMode (false);
    processor.savePreferences();
    EXPECT_TRUE (preferencesIn (home).isDirectory());
    // The value in memory survives the failed save.
    EXPECT_FALSE (processor.lightMode());
}

// A file read with uiNullMode="1" still saves it as 0. Since uiLightMode="1" is also the initial
// value, the result is exactly initialFile.
TEST (Preferences, NullModeIsAlwaysWrittenOff)
{
    const TemporaryHome home;
    writePreferences (home, "<PREFERENCES uiLightMode=\"1\" uiNullMode=\"1\"/>");

    QuenlarAudioProcessor processor;
    processor.savePreferences();
    EXPECT_EQ (fileBytes (preferencesIn (home)), juce::String (initialFile));
}

// Every kind of doctype makes the file unusable as a whole: external entity, external DTD,
// parameter entity, and a lowercase internal entity. updateSeen stays empty, so the outside file's
// text is never pulled in, and lightMode stays at its initial true, so the element is not applied
// either.
TEST (Preferences, DeclaredEntitiesAndTypeDefinitionsReadNothingOutsideTheFile)
{
    const TemporaryHome home;
    const auto secret = home.folder().getChildFile ("secret.txt");
    ASSERT_TRUE (secret.replaceWithText ("9.9.9"));
    const auto path = secret.getFullPathName();

    const juce::String element ("<PREFERENCES uiLightMode=\"0\" updateSeen=\"&seen;\"/>");
    const juce::String declarations[] = {
        "<!DOCTYPE PREFERENCES [<!ENTITY seen SYSTEM \"" + path + "\">]>",
        "<!DOCTYPE PREFERENCES SYSTEM \"" + path + "\">",
        "<!DOCTYPE PREFERENCES [<!ENTITY % outside SYSTEM \"" + path + "\"> %outside;]>",
        "<!doctype PREFERENCES [<!ENTITY seen \"1.0.9\">]>",
    };

    for (const auto& declaration : declarations)
    {
        // The newline puts the declaration on its own line ahead of the element.
        const auto text = declaration + "\n" + element;
        SCOPED_TRACE (text);
        // One home serves all cases; writePreferences replaces the file each time, before a new
        // processor reads it.
        writePreferences (home, text);

        const QuenlarAudioProcessor processor;
        EXPECT_TRUE (processor.updateSeen().isEmpty()) << processor.updateSeen();
        EXPECT_TRUE (processor.lightMode());
    }
}

// Files up to 64 KiB in total are read; one byte more and the whole file is ignored, leaving the
// initial values.
TEST (Preferences, AnOversizedFileLoadsAsTheDefaults)
{
    const juce::String usable ("<PREFERENCES uiLightMode=\"0\" updateSeen=\"1.0.7\"/>");
    const auto padding = [] (int bytes)
    { return juce::String::repeatedString (" ", bytes); };

    struct Case
    {
        int paddingBytes;
        bool read;
    };

    // The limit counts every byte of the file, the element included.
    const Case cases[] = {{0, true}, {64 * 1024 - usable.length(), true}, {64 * 1024 - usable.length() + 1, false}, {4 << 20, false}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.paddingBytes);
        const TemporaryHome home;
        writePreferences (home, usable + padding (c.paddingBytes));

        const QuenlarAudioProcessor processor;
        // The file sets lightMode to 0, so a false value here shows it was read.
        EXPECT_EQ (processor.lightMode(), ! c.read);
        EXPECT_EQ (processor.updateSeen(), c.read ? juce::String ("1.0.7") : juce::String());
    }
}
