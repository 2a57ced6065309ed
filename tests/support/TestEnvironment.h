#pragma once

#include <juce_core/juce_core.h>

/** Points HOME at a fresh temporary folder for its lifetime, so that the user's music
    folder (and with it the preferences file) resolves inside it. */
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();

    juce::File folder() const { return home; }

private:
    juce::File home;
    juce::String previous;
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
