#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** Points HOME at a fresh temporary folder for its lifetime and unsets XDG_CONFIG_HOME, so
    that the user's settings and music folders (and with them the preferences file and its
    earlier place) resolve inside it. */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    juce::File folder() const { return home; }

private:
    juce::File home;
    juce::String previous;
    std::optional<juce::String> previousConfigHome;
};

/** A fresh temporary folder that is deleted with the object. */
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();

    juce::File folder() const { return root; }
    juce::File file (const juce::String& name) const { return root.getChildFile (name); }

private:
    juce::File root;
};

/** The folder where tests leave files for a person to look at (rendered windows). */
juce::File testOutputFolder();
