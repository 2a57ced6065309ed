#include "panels/DecodePanel.h"

#include "look/InterfaceFont.h"
#include "look/Palette.h"
#include "look/PanelStyle.h"
#include "basics/NoThrow.h"
#include "exportfile/Reveal.h"

namespace
{
const juce::String howTo{"Drop or choose exported files to see their original names; sealed files also need their answer key."};
constexpr int clearAreaWidth = 40;
constexpr int revealPollMilliseconds = 20;
const juce::String unreadableFile{"The file could not be read"};
} // namespace

DecodePanel::DecodePanel (QuenlarAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    closeButton.textHeight = 22.0f;
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    answerKeyButton.textHeight = 18.0f;
    answerKeyButton.highlightOnHover = true;
    answerKeyButton.onClick = [this]
    {
        // A chooser that cannot open leaves the result as it was.
        [[maybe_unused]] const auto opened = runWithoutThrowing ([this]
                                                                 { chooseAnswerKey(); });
    };

    addAndMakeVisible (closeButton);
    addChildComponent (answerKeyButton);
    setInterceptsMouseClicks (true, true);
    refreshColours();
}

void DecodePanel::refreshColours()
{
    applyPanelActionButtonColours (answerKeyButton);
}

void DecodePanel::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto scale = width > 0 ? (float) width / 1478.0f : 1.0f;
    const auto boxHeight = juce::roundToInt (58.0f * scale);
    const auto boxY = std::max (0, height - 80) / 2 - boxHeight / 2 + 40;

    closeButton.setBounds (width - 38, 10, 28, 28);
    dropArea = {40, boxY, std::max (0, width - 80), boxHeight};
    clearArea = {std::max (0, width - 80), boxY, clearAreaWidth, boxHeight};
    answerKeyButton.setBounds (width / 2 - 90, dropArea.getBottom() + 12, 180, 29);
}

void DecodePanel::paint (juce::Graphics& g)
{
    const auto& palette = *currentPalette;
    paintPanelBackdrop (g, getWidth(), getHeight(), "Reveal Exported Files");

    g.setColour (palette[Palette::text].withAlpha ((juce::uint8) 217));
    g.setFont (interfaceFont (16.0f));
    g.drawFittedText (howTo, 20, 46, std::max (0, getWidth() - 40), 20, juce::Justification::centredTop, 1);

    g.setColour (palette[Palette::text].withAlpha ((juce::uint8) 153));
    g.drawRect (dropArea, 1);

    const auto textWidth = std::max (0, dropArea.getWidth() - 20);
    g.setColour (palette[Palette::text]);
    g.setFont (interfaceFont (18.0f));

    if (revealedName.isEmpty())
    {
        g.drawText ("+", dropArea.getX() + 10, dropArea.getY(), textWidth, dropArea.getHeight(),
                    juce::Justification::centredLeft, false);
        return;
    }

    // A name with a warning below it takes two lines.
    if (revealedName.containsChar ('\n'))
        g.drawFittedText (revealedName, dropArea.getX() + 10, dropArea.getY(), std::max (0, textWidth - clearAreaWidth),
                          dropArea.getHeight(), juce::Justification::centredLeft, 2);
    else
        g.drawText (revealedName, dropArea.getX() + 10, dropArea.getY(), std::max (0, textWidth - clearAreaWidth),
                    dropArea.getHeight(), juce::Justification::centredLeft, true);

    g.setFont (interfaceFont (16.0f));
    g.drawText ("x", dropArea.getX(), dropArea.getY(), std::max (0, dropArea.getWidth() - 14), dropArea.getHeight(),
                juce::Justification::centredRight, false);
}

void DecodePanel::mouseDown (const juce::MouseEvent& event)
{
    const auto position = event.getPosition();

    if (revealedName.isNotEmpty())
    {
        if (clearArea.contains (position))
            show ({}, false);

        return;
    }

    if (dropArea.contains (position))
    {
        // A chooser that cannot open leaves the box as it was.
        [[maybe_unused]] const auto opened = runWithoutThrowing ([this]
                                                                 { chooseFile(); });
    }
}

void DecodePanel::visibilityChanged()
{
    // Every opening starts with an empty box.
    if (! isVisible())
    {
        answerKey.reset();
        show ({}, false);
    }
}

bool DecodePanel::isInterestedInFileDrag (const juce::StringArray&)
{
    return revealedName.isEmpty();
}

void DecodePanel::filesDropped (const juce::StringArray& files, int, int)
{
    if (files.isEmpty() || revealedName.isNotEmpty())
        return;

    reveal (juce::File (files[0]));
}

void DecodePanel::chooseFile()
{
    chooseOneFile ("Select an exported file", juce::File(), "*.wav", &DecodePanel::reveal);
}

void DecodePanel::chooseOneFile (const juce::String& title, const juce::File& start, const juce::String& patterns,
                                 void (DecodePanel::*onChosen) (const juce::File&))
{
    chooser = std::make_unique<juce::FileChooser> (title, start, patterns, true);

    juce::Component::SafePointer<DecodePanel> panel (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [panel, onChosen] (const juce::FileChooser& finished)
                          {
                              const auto path = finished.getResult().getFullPathName();

                              if (panel == nullptr || path.isEmpty())
                                  return;

                              ((*panel).*onChosen) (juce::File (path));
                          });
}

void DecodePanel::reveal (const juce::File& file)
{
    revealJob.reset();
    shownFile = file;

    std::unique_ptr<RevealJob> job;
    const auto started = runWithoutThrowing ([this, &file, &job]
                                             {
                                                 job = std::make_unique<RevealJob> (processor, file, answerKey);

                                                 if (! job->start())
                                                     job.reset();
                                             });

    if (! started || job == nullptr)
    {
        show (unreadableFile, false);
        return;
    }

    show ("Reading " + file.getFileName() + "...", false);
    revealJob = std::move (job);
    startTimer (revealPollMilliseconds);
}

void DecodePanel::timerCallback()
{
    if (revealJob == nullptr)
    {
        stopTimer();
        return;
    }

    if (! revealJob->isFinished())
        return;

    const auto result = revealJob->getResult();
    revealJob.reset();
    stopTimer();
    show (result.text.isNotEmpty() ? result.describe() : RevealText::noStoredName, result.sealed && ! result.revealed);
}

void DecodePanel::chooseAnswerKey()
{
    chooseOneFile ("Open the answer key", juce::File::getSpecialLocation (juce::File::userDocumentsDirectory), "*.txt",
                   &DecodePanel::useAnswerKey);
}

void DecodePanel::useAnswerKey (const juce::File& keyFile)
{
    std::optional<AnswerKey> loaded;
    const auto read = runWithoutThrowing ([&keyFile, &loaded]
                                          { loaded = AnswerKey::load (keyFile); });

    if (! read || ! loaded)
    {
        show (RevealText::unreadableKey, true);
        return;
    }

    answerKey = std::move (loaded);

    if (shownFile != juce::File())
        reveal (shownFile);
}

void DecodePanel::show (const juce::String& text, bool offerAnswerKey)
{
    revealedName = text;

    if (text.isEmpty())
    {
        revealJob.reset();
        stopTimer();
        shownFile = juce::File();
    }

    answerKeyButton.setVisible (offerAnswerKey);
    repaint();
}
