#include "editor/LaneComponent.h"

#include "decoding/TrackFormats.h"
#include "look/InterfaceFont.h"
#include "look/Palette.h"

#include <cmath>

namespace
{
constexpr float canvasWidth = 1478.0f;

// Canvas heights of the lane's texts; at the default zoom (scale 0.5) they are 18 and 16 pixels.
constexpr float nameHeight = 36.0f;
constexpr float removeMarkHeight = 32.0f;
constexpr float removeMarkMargin = 6.0f;
constexpr int flashPaints = 8;
constexpr double unmeasured = -120.0;
const juce::Colour flashGrey{0xff9a9a9a};

const juce::StringArray& audioExtensions()
{
    static const juce::StringArray extensions{".wav", ".aif", ".aiff", ".flac", ".mp3"};
    return extensions;
}

/** Where the "x" is drawn: right-aligned in the track area, 14 canvas units from its end. */
juce::Rectangle<int> removeMarkTextArea (int areaX, int areaW, int height, float s)
{
    return {areaX, 0, std::max (0, areaW - juce::roundToInt (14.0f * s)), height};
}

bool hasAudioExtension (const juce::String& path)
{
    for (const auto& extension : audioExtensions())
        if (path.endsWithIgnoreCase (extension))
            return true;

    return false;
}
} // namespace

LaneComponent::LaneComponent (int rowIndex)
    : row (rowIndex)
{
    addChildComponent (offsetNudge);
}

float LaneComponent::windowScale() const
{
    const auto* parent = getParentComponent();
    return parent != nullptr && parent->getWidth() > 0 ? (float) parent->getWidth() / canvasWidth : 1.0f;
}

juce::Rectangle<int> LaneComponent::removeArea() const
{
    const auto s = windowScale();
    const auto text = removeMarkTextArea (trackAreaX, std::max (0, getWidth() - trackAreaX), getHeight(), s);

    // Laid out exactly as drawText lays it out, so the area is where the glyph is seen.
    juce::GlyphArrangement glyphs;
    glyphs.addCurtailedLineOfText (interfaceFont (removeMarkHeight * s), "x", 0.0f, 0.0f, (float) text.getWidth(), false);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), 0.0f, 0.0f, (float) text.getWidth(), (float) text.getHeight(),
                          juce::Justification::centredRight);

    const auto glyph = glyphs.getBoundingBox (0, -1, true).translated ((float) text.getX(), (float) text.getY());
    const auto margin = std::max (2, juce::roundToInt (removeMarkMargin * s));
    return glyph.getSmallestIntegerContainer().expanded (margin).getIntersection (getLocalBounds());
}

void LaneComponent::resized()
{
    // Sized with the window's zoom, and never narrower than at the default zoom on the right,
    // so that it clears the loudness text whether or not that text scales.
    const auto zoom = windowScale() * 2.0f;
    const auto height = std::min (getHeight(), juce::roundToInt (20.0f * zoom));
    const auto width = juce::roundToInt (120.0f * zoom);
    const auto right = getWidth() - juce::roundToInt (132.0f * std::max (1.0f, zoom));
    offsetNudge.setBounds (right - width, (getHeight() - height) / 2, width, height);
}

//==============================================================================
void LaneComponent::mouseDown (const juce::MouseEvent& event)
{
    if (event.mods.isRightButtonDown())
        return;

    const auto point = event.getPosition();

    // A row loading a file can be removed too, which calls the load off.
    if ((hasTrack || loading) && ! hidden && removeArea().contains (point))
    {
        if (onRemoveClicked)
            onRemoveClicked (row);

        return;
    }

    if (hasTrack)
    {
        if (onLaneClicked)
            onLaneClicked (row);

        return;
    }

    // A missing file's row: its "x" forgets the file, its track area locates it.
    if (missingNote.isNotEmpty() && ! loading)
    {
        if (! hidden && removeArea().contains (point))
        {
            if (onRemoveClicked)
                onRemoveClicked (row);
        }
        else if (point.x >= trackAreaX && (! mayLoadFiles || mayLoadFiles()))
        {
            if (relinkFolderName.isNotEmpty() && onRelinkOfferTaken)
                onRelinkOfferTaken (row);
            else
                openLocateChooser();
        }

        return;
    }

    // An empty lane: its box answers with a flash, its track area with the file chooser.
    if (point.x < trackAreaX)
    {
        flashCountdown = flashPaints;
        repaint();
    }
    else if (! mayLoadFiles || mayLoadFiles())
    {
        openFileChooser();
    }
}

void LaneComponent::openFileChooser()
{
    chooser = std::make_unique<juce::FileChooser> ("Select audio files", juce::File(),
                                                   TrackFormats::fileWildcards(), true);

    const auto flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectMultipleItems;

    chooser->launchAsync (flags, [safeThis = juce::Component::SafePointer<LaneComponent> (this)] (const juce::FileChooser& fc)
                          {
        if (safeThis == nullptr)
            return;

        if (safeThis->onChooserClosed)
            safeThis->onChooserClosed();

        const auto results = fc.getResults();

        if (results.size() == 1)
        {
            if (results[0].existsAsFile() && safeThis->onFileChosen)
                safeThis->onFileChosen (safeThis->row, results[0]);
        }
        else if (results.size() > 1 && safeThis->onFilesChosen)
        {
            safeThis->onFilesChosen (results);
        } });
}

void LaneComponent::openLocateChooser()
{
    chooser = std::make_unique<juce::FileChooser> ("Locate " + locateFolder.getChildFile ({}).getFileName(), locateFolder,
                                                   TrackFormats::fileWildcards(), true);

    const auto chooserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles;

    chooser->launchAsync (chooserFlags, [safeThis = juce::Component::SafePointer<LaneComponent> (this)] (const juce::FileChooser& fc)
                          {
        if (safeThis == nullptr)
            return;

        if (safeThis->onChooserClosed)
            safeThis->onChooserClosed();

        const auto result = fc.getResult();

        if (result.existsAsFile() && safeThis->onMissingFileLocated)
            safeThis->onMissingFileLocated (safeThis->row, result); });
}

juce::String LaneComponent::missingText() const
{
    return relinkFolderName.isEmpty() ? missingNote
                                      : missingNote + " - click to relink from " + relinkFolderName;
}

//==============================================================================
bool LaneComponent::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& path : files)
        if (hasAudioExtension (path))
            return true;

    return false;
}

void LaneComponent::filesDropped (const juce::StringArray& files, int, int)
{
    juce::Array<juce::File> accepted;

    for (const auto& path : files)
    {
        // A bare name is no path; it would otherwise resolve against the working folder.
        if (! juce::File::isAbsolutePath (path) || ! hasAudioExtension (path))
            continue;

        const juce::File file (path);

        if (file.existsAsFile())
            accepted.add (file);
    }

    if (accepted.size() == 1)
    {
        if (onFileChosen)
            onFileChosen (row, accepted.getReference (0));
    }
    else if (accepted.size() > 1)
    {
        if (onFilesChosen)
            onFilesChosen (accepted);
    }
}

//==============================================================================
void LaneComponent::paint (juce::Graphics& g)
{
    const auto& palette = *currentPalette;
    const auto w = getWidth();
    const auto h = getHeight();
    const auto s = windowScale();

    // The selection box, at the left edge, half as high as the lane.
    const auto boxRight = std::min (w, boxWidth);
    const juce::Rectangle<int> box (boxRight / 2 - boxWidth / 2, h / 2 - h / 4, boxWidth, h / 2);

    if (flashCountdown > 0)
    {
        g.setColour (flashGrey);
        g.fillRect (box);
        --flashCountdown;
    }
    else if (selected)
    {
        g.setColour (palette[Palette::accent]);
        g.fillRect (box);
    }
    else if (isDarkPaletteCurrent())
    {
        g.setColour (palette[Palette::toggleOff]);
        g.fillRect (box);
    }
    else
    {
        g.setColour (palette[Palette::outline]);
        g.drawRect (box, 1);
    }

    g.setColour (palette[Palette::text]);
    g.setFont (interfaceFont (36.0f * s));
    g.drawText (letter, boxRight + letterWidth / 4, 0,
                std::max (0, std::min (w - boxRight, letterWidth) - letterWidth / 4), h,
                juce::Justification::centred, false);

    const auto areaX = trackAreaX;
    const auto areaW = std::max (0, w - areaX);
    const juce::Rectangle<int> area (areaX, 0, areaW, h);
    g.setColour (palette[Palette::fieldBackground]);
    g.fillRect (area);
    g.setColour (palette[Palette::outline]);
    g.drawRect (area, 1);

    if (hasTrack && hidden && hideWaveform)
        g.fillRect (area);

    const auto showsLoad = loading || refusal.isNotEmpty();
    const auto drawsWaveform = hasTrack && hidden && ! hideWaveform && waveform != nullptr && ! waveform->empty() && viewLength > 0 && trackLength > 0;

    if (showsLoad)
    {
        paintLoad (g, area, s);
    }
    else if (drawsWaveform)
    {
        g.setColour (palette[Palette::text].withAlpha ((juce::uint8) 140));
        const auto columns = std::max (1, areaW);
        const auto halfHeight = (float) std::max (0, h - 12) * 0.5f;
        const auto peaks = (int64_t) waveform->size();

        // Every lane spreads the same number of samples over its width, so shorter tracks
        // end before the right edge and all rows share one time scale.
        for (int i = 0; i < columns; ++i)
        {
            const auto position = ((int64_t) i * viewLength) / columns - trackOffset;

            if (position < 0 || position >= trackLength)
                continue;

            const auto k = juce::jlimit ((int64_t) 0, peaks - 1, (peaks * position) / trackLength);
            const auto a = std::min ((*waveform)[(size_t) k] * waveformGain * halfHeight, halfHeight);

            if (a > 0.0f)
                g.fillRect (juce::Rectangle<float> ((float) (areaX + i), halfHeight + 6.0f - a, 1.0f, 2.0f * a));
        }
    }
    else
    {
        const auto rightMargin = juce::roundToInt ((loudness > unmeasured ? 320.0f : 80.0f) * s);
        const auto inset = juce::roundToInt (20.0f * s);
        // A changed file is named as such only where names are shown.
        const auto name = ! hasTrack ? (missingNote.isNotEmpty() ? missingText() : juce::String ("+"))
                                     : (hidden ? juce::String() : (changedSinceSaved ? "Changed since saved: " + trackName : trackName));
        g.setColour (palette[Palette::text]);
        g.setFont (interfaceFont (nameHeight * s));
        auto nameWidth = std::max (0, std::max (0, areaW - 2 * inset) - rightMargin);

        if (offsetNudge.isVisible())
            nameWidth = std::max (0, std::min (nameWidth, offsetNudge.getX() - 8 - (areaX + inset)));

        g.drawText (name, areaX + inset, 0, nameWidth, h, juce::Justification::centredLeft, true);
    }

    // The curve follows the waveform's rule: hidden with it while names are hidden.
    if (hasTrack && ! showsLoad && (! hidden || ! hideWaveform))
        paintLoudnessCurve (g, area, s);

    if ((hasTrack || loading || missingNote.isNotEmpty()) && ! hidden)
    {
        g.setColour (palette[Palette::text]);
        g.setFont (interfaceFont (removeMarkHeight * s));
        g.drawText ("x", removeMarkTextArea (areaX, areaW, h, s), juce::Justification::centredRight, false);

        if (loudness > unmeasured && ! showsLoad)
        {
            g.setFont (interfaceFont (nameHeight * s));
            const auto loudnessMargin = juce::roundToInt (48.0f * s);
            g.drawText (juce::String (loudness, 2) + " LUFS", areaX, 0, std::max (0, areaW - loudnessMargin), h,
                        juce::Justification::centredRight, false);
        }
        else if (notMatched && ! showsLoad)
        {
            g.setFont (interfaceFont (nameHeight * s));
            const auto wordMargin = juce::roundToInt (48.0f * s);
            g.drawText ("not matched", areaX, 0, std::max (0, areaW - wordMargin), h, juce::Justification::centredRight, false);
        }
    }
}

void LaneComponent::paintLoudnessCurve (juce::Graphics& g, juce::Rectangle<int> area, float scale)
{
    if (loudnessCurve == nullptr || loudnessCurve->empty() || ! (curveStep > 0.0) || viewLength <= 0 || trackLength <= 0)
        return;

    // From -60 LUFS at the bottom of the lane to 0 LUFS at its top, moved by the gain the
    // track plays at, so that matched tracks' curves line up.
    constexpr float floorLevel = -60.0f;
    const auto gainDb = waveformGain > 0.0f ? 20.0f * std::log10 (waveformGain) : -120.0f;
    const auto top = (float) area.getY() + 3.0f;
    const auto bottom = (float) area.getBottom() - 3.0f;
    const auto columns = std::max (1, area.getWidth());
    const auto points = (int64_t) loudnessCurve->size();
    juce::Path path;
    auto drawing = false;

    for (int i = 0; i < columns; ++i)
    {
        const auto position = ((int64_t) i * viewLength) / columns - trackOffset;

        if (position < 0 || position >= trackLength)
        {
            drawing = false;
            continue;
        }

        const auto k = std::min (points - 1, (int64_t) ((double) position / curveStep));
        const auto level = juce::jlimit (floorLevel, 0.0f, (*loudnessCurve)[(size_t) k] + gainDb);
        const auto y = bottom - (bottom - top) * (level - floorLevel) / -floorLevel;
        const auto x = (float) (area.getX() + i);

        if (drawing)
            path.lineTo (x, y);
        else
            path.startNewSubPath (x, y);

        drawing = true;
    }

    g.setColour ((*currentPalette)[Palette::accent]);
    g.strokePath (path, juce::PathStrokeType (std::max (1.0f, 1.5f * scale)));
}

void LaneComponent::paintLoad (juce::Graphics& g, juce::Rectangle<int> area, float scale)
{
    const auto& palette = *currentPalette;
    // Clear of the remove mark, and scaled with the window like the lane's other texts.
    const auto textArea = area.reduced (juce::roundToInt (20.0f * scale), 0).withTrimmedRight (juce::roundToInt (80.0f * scale));
    g.setColour (palette[Palette::text]);
    g.setFont (interfaceFont (nameHeight * scale));

    // While names are hidden the row tells only that something loads, not what.
    const auto name = hidden ? juce::String() : loadingName;

    if (! loading)
    {
        g.drawText (name.isEmpty() ? refusal : refusal + ": " + name, textArea, juce::Justification::centredLeft, true);
        return;
    }

    const auto percent = juce::String (juce::roundToInt (juce::jlimit (0.0f, 1.0f, loadProgress) * 100.0f)) + "%";
    g.drawText (loadingPhase + " " + percent + (name.isEmpty() ? juce::String() : "  " + name),
                textArea, juce::Justification::centredLeft, true);

    // The bar runs along the bottom of the track area in the lane's own colours: an outlined
    // groove, filled with the selection colour as far as the load has come.
    const auto barHeight = juce::jmax (4, juce::roundToInt (6.0f * scale));
    const auto bar = textArea.withTop (area.getBottom() - barHeight - juce::jmax (2, juce::roundToInt (5.0f * scale)))
                         .withHeight (barHeight);
    g.setColour (palette[Palette::accent]);
    g.fillRect (bar.withWidth (juce::roundToInt ((float) bar.getWidth() * juce::jlimit (0.0f, 1.0f, loadProgress))));
    g.setColour (palette[Palette::outline]);
    g.drawRect (bar, 1);
}

void LaneComponent::refresh()
{
    const auto sizeOf = [] (const std::vector<float>* values)
    { return values != nullptr ? values->size() : size_t { 0 }; };

    // A flash counts down one step per paint, so it differs at every refresh until it ends.
    if (shown.changeTo (hasTrack, hidden, selected, loudness, letter, trackName, waveform, sizeOf (waveform), waveformGain,
                        hideWaveform, loudnessCurve, sizeOf (loudnessCurve), curveStep, notMatched, figuresText,
                        flashCountdown, loading, loadingName, loadingPhase, loadProgress, refusal, viewLength,
                        trackLength, trackOffset, missingNote, relinkFolderName, changedSinceSaved))
        repaint();
}
