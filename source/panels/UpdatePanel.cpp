/*
 * Draws the notice that a newer version exists, under the panel's common backdrop. The close
 * button calls onClose when one is set. The download button opens the product site's download page
 * in the browser. The version text is placed relative to the download button, so resized must have
 * laid the buttons out before paint uses their bounds.
 */
#include "panels/UpdatePanel.h"

#include "look/InterfaceFont.h"
#include "look/Palette.h"
#include "look/PanelStyle.h"
#include "engine/QuenlarAudioProcessor.h"
#include "version/SiteAddress.h"

UpdatePanel::UpdatePanel (QuenlarAudioProcessor& processorToUse)
    : processor (processorToUse)
{
    closeButton.textHeight = 22.0f;
    closeButton.onClick = [this]
    {
        if (onClose)
            onClose();
    };

    downloadButton.textHeight = 20.0f;
    downloadButton.highlightOnHover = true;
    downloadButton.onClick = []
    { openInBrowser (productSiteAddress ("/download.html")); };

    addAndMakeVisible (closeButton);
    addAndMakeVisible (downloadButton);
    // Clicks on the panel's empty areas stop at the panel rather than reaching whatever lies under
    // it.
    setInterceptsMouseClicks (true, true);
}

void UpdatePanel::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    paintPanelBackdrop (g, width, height, "Update Available");

    // The text box starts 60 px above the download button and is at most 40 px tall, cut at the
    // panel's bottom. For a 300 px panel the button sits at 160, so the box spans 100 to 140.
    const auto y = downloadButton.getY() - 60;
    // An alpha of 217 of 255 draws the text at about 85% opacity.
    g.setColour ((*currentPalette)[Palette::text].withAlpha ((juce::uint8) 217));
    g.setFont (interfaceFont (20.0f));
    g.drawText ("Version " + processor.latestVersion() + " is available.",
                juce::Rectangle<int> (0, y, width, std::min (40, std::max (0, height - y))),
                juce::Justification::centredTop, false);
}

void UpdatePanel::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();

    closeButton.setBounds (width - 38, 10, 28, 28);
    // A 140 px button centred across the panel, its top 10 px below the middle.
    downloadButton.setBounds (width / 2 - 70, height / 2 + 10, 140, 29);
}

void UpdatePanel::refreshColours()
{
    applyPanelCloseButtonColours (closeButton);
    applyPanelActionButtonColours (downloadButton);
}
