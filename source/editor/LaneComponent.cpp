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
// Canvas units of background kept around a text drawn over the waveform or under the playhead.
constexpr float textClearance = 6.0f;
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

    // A refusal stays until it is read: a press on it takes it away and does nothing else,
    // so that the same press cannot also open a chooser or change the selection.
    if (refusal.isNotEmpty() && ! loading && point.x >= trackAreaX)
    {
        if (onRefusalDismissed)
            onRefusalDismissed (row);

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

    const auto chooserFlags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles | juce::FileBrowserComponent::canSelectMultipleItems;

    chooser->launchAsync (chooserFlags, [safeThis = juce::Component::SafePointer<LaneComponent> (this)] (const juce::FileChooser& fc)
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

    // Outside blind mode the waveform lies behind the name, so that Hide Waveforms shows or
    // hides it there too; the texts keep a clear patch of background over it (below).
    const auto drawsWaveform = hasTrack && ! hideWaveform && ! showsLoad && waveform != nullptr && ! waveform->empty() && viewLength > 0 && trackLength > 0;

    if (drawsWaveform)
        paintWaveform (g, area);

    const auto texts = layoutTexts();

    if (drawsWaveform)
    {
        g.setColour (palette[Palette::background]);

        for (const auto& textBox : textBoxes())
            g.fillRect (textBox);
    }

    if (showsLoad)
    {
        paintLoad (g, area, s);
    }
    else if (texts.name.isNotEmpty())
    {
        g.setColour (palette[Palette::text]);
        g.setFont (interfaceFont (nameHeight * s));
        g.drawText (texts.name, texts.nameArea, juce::Justification::centredLeft, true);
    }

    // The curve follows the waveform's rule: hidden with it while names are hidden.
    if (hasTrack && ! showsLoad && (! hidden || ! hideWaveform))
        paintLoudnessCurve (g, area, s);

    if (texts.removeMarkArea.isEmpty())
        return;

    g.setColour (palette[Palette::text]);
    g.setFont (interfaceFont (removeMarkHeight * s));
    g.drawText ("x", texts.removeMarkArea, juce::Justification::centredRight, false);

    if (texts.level.isNotEmpty())
    {
        g.setFont (interfaceFont (nameHeight * s));
        g.drawText (texts.level, texts.levelArea, juce::Justification::centredRight, false);
    }
}

void LaneComponent::paintWaveform (juce::Graphics& g, juce::Rectangle<int> area) const
{
    g.setColour ((*currentPalette)[Palette::text].withAlpha ((juce::uint8) 140));
    const auto h = getHeight();
    const auto areaX = area.getX();
    const auto columns = std::max (1, area.getWidth());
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

LaneComponent::Texts LaneComponent::layoutTexts() const
{
    Texts texts;
    const auto s = windowScale();
    const auto w = getWidth();
    const auto h = getHeight();
    const auto areaX = trackAreaX;
    const auto areaW = std::max (0, w - areaX);
    const auto showsLoad = loading || refusal.isNotEmpty();

    if (! showsLoad)
    {
        const auto rightMargin = juce::roundToInt ((loudness > unmeasured || gainText.isNotEmpty() ? 320.0f : 80.0f) * s);
        const auto inset = juce::roundToInt (20.0f * s);
        // What there is to know about a file is said only where names are shown.
        texts.name = ! hasTrack ? (missingNote.isNotEmpty() ? missingText() : juce::String ("+"))
                                : (hidden ? juce::String() : nameLine());
        auto nameWidth = std::max (0, std::max (0, areaW - 2 * inset) - rightMargin);

        if (offsetNudge.isVisible())
            nameWidth = std::max (0, std::min (nameWidth, offsetNudge.getX() - 8 - (areaX + inset)));

        texts.nameArea = {areaX + inset, 0, nameWidth, h};
    }

    if ((hasTrack || loading || missingNote.isNotEmpty()) && ! hidden)
    {
        texts.removeMarkArea = removeMarkTextArea (areaX, areaW, h, s);
        const auto levelMargin = juce::roundToInt (48.0f * s);

        if (loudness > unmeasured && ! showsLoad)
            texts.level = juce::String (loudness, 2) + " LUFS";
        else if (gainText.isNotEmpty() && ! showsLoad)
            texts.level = gainText;
        else if (notMatched && ! showsLoad)
            texts.level = "not matched";

        if (texts.level.isNotEmpty())
            texts.levelArea = {areaX, 0, std::max (0, areaW - levelMargin), h};
    }

    return texts;
}

juce::RectangleList<int> LaneComponent::textBoxes() const
{
    const auto s = windowScale();
    const auto texts = layoutTexts();
    juce::RectangleList<int> boxes;

    // Where the glyphs land, as drawText lays them out, with a little room around them.
    const auto addInk = [&boxes, s, this] (const juce::String& text, juce::Rectangle<int> area, float height,
                                           juce::Justification justification, bool ellipsis)
    {
        if (text.isEmpty() || area.isEmpty())
            return;

        juce::GlyphArrangement glyphs;
        glyphs.addCurtailedLineOfText (interfaceFont (height), text, 0.0f, 0.0f, (float) area.getWidth(), ellipsis);
        glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), 0.0f, 0.0f, (float) area.getWidth(), (float) area.getHeight(),
                              justification);
        const auto ink = glyphs.getBoundingBox (0, -1, true).translated ((float) area.getX(), (float) area.getY());

        if (! ink.isEmpty())
            boxes.addWithoutMerging (ink.getSmallestIntegerContainer()
                                         .expanded (std::max (2, juce::roundToInt (textClearance * s)))
                                         .getIntersection (getLocalBounds()));
    };

    addInk (texts.name, texts.nameArea, nameHeight * s, juce::Justification::centredLeft, true);
    addInk ("x", texts.removeMarkArea, removeMarkHeight * s, juce::Justification::centredRight, false);
    addInk (texts.level, texts.levelArea, nameHeight * s, juce::Justification::centredRight, false);

    // The offset's controls are mostly text too.
    if (offsetNudge.isVisible())
        boxes.addWithoutMerging (offsetNudge.getBounds());

    return boxes;
}

juce::String LaneComponent::nameLine() const
{
    juce::StringArray notes;

    if (changedSinceSaved)
        notes.add ("changed since saved");

    notes.addArray (trackNotes);

    if (notes.isEmpty())
        return trackName;

    const auto said = notes.joinIntoString (", ");
    return said.substring (0, 1).toUpperCase() + said.substring (1) + ": " + trackName;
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
                        trackLength, trackOffset, missingNote, relinkFolderName, changedSinceSaved, gainText,
                        trackNotes))
        repaint();
}
