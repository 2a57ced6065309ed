/*
 * Draws a finished test's results as a table: a title line with the kind, the round count and the
 * tracks, a header row, a row per track, then the overall count and the p-value in words. The
 * static helpers build every piece of text from a BlindTestResults, so they work without a painted
 * view, and paint places them with the same line constants that heightFor uses to size the view. A
 * preference test gets four columns, an identification test two.
 */
#include "panels/BlindTestResultsView.h"

#include "blindtest/BlindTestStatistics.h"
#include "look/InterfaceFont.h"
#include "look/Palette.h"

namespace
{
constexpr int lineHeight = 24;
constexpr int headerY = 36;
// The first track row sits 6 px below the header line, leaving room for the 1 px rule that paint
// draws at headerY + lineHeight + 2; here that is 36 + 24 + 6 = 66.
constexpr int firstLineY = headerY + lineHeight + 6;
constexpr int columnWidth = 120;

juce::StringArray headingsFor (BlindTestKind kind)
{
    if (kind == BlindTestKind::preference)
        return {"Track", "Mean rating", "Spread (SD)", "Favourite"};

    return {"Track", "Identified"};
}
} // namespace

int BlindTestResultsView::heightFor (int tracks)
{
    // Track rows plus two summary lines plus 12 px for the gap and margin; for 3 tracks, 66 + 72 +
    // 48 + 12 = 198.
    return firstLineY + tracks * lineHeight + 2 * lineHeight + 12;
}

juce::String BlindTestResultsView::roundsLine (const BlindTestResults& results)
{
    return juce::String (results.kind == BlindTestKind::preference ? "Preference" : "Identification") + " test, " + juce::String (results.rounds) + (results.rounds == 1 ? " round" : " rounds") + " with " + juce::String (results.tracks) + " tracks";
}

juce::String BlindTestResultsView::countLine (const BlindTestResults& results)
{
    if (results.kind == BlindTestKind::preference)
        return "Most chosen favourite: " + juce::String (results.mostFavourites) + " of " + juce::String (results.rounds) + " rounds";

    // Every round asks for the identity of every track, so the total is rounds times tracks: 3
    // rounds of 3 tracks gives "of 9".
    return "Correct matches: " + juce::String (results.correctMatches) + " of " + juce::String (results.rounds * results.tracks);
}

juce::String BlindTestResultsView::verdictLine (const BlindTestResults& results)
{
    using namespace BlindTestStatistics;
    return describePValue (results.pValue, results.kind == BlindTestKind::preference ? Evidence::preference : Evidence::identification);
}

juce::StringArray BlindTestResultsView::cellsFor (const BlindTestResults& results, int track)
{
    // The track index must lie within perTrack; the number shown before the name counts from 1.
    const auto& result = results.perTrack[(size_t) track];
    const auto name = juce::String (track + 1) + ". " + result.name;

    if (results.kind == BlindTestKind::preference)
        return {name, juce::String (result.meanRating, 2), juce::String (result.ratingSpread, 2),
                juce::String (result.favourites) + " of " + juce::String (results.rounds)};

    return {name, juce::String (result.identifiedCorrectly) + " of " + juce::String (results.rounds)};
}

void BlindTestResultsView::paint (juce::Graphics& g)
{
    const auto& palette = *currentPalette;
    const auto width = getWidth();
    const auto headings = headingsFor (results.kind);
    const auto numbers = headings.size() - 1;
    // The name column takes what the fixed number columns leave: a preference table at width 600
    // has 3 number columns of 120, so names get 240; a narrow view clamps it to 0.
    const auto nameWidth = std::max (0, width - numbers * columnWidth);

    const auto drawRow = [&] (const juce::StringArray& cells, int y)
    {
        // The name stops 8 px short of the first number column and may be cut with an ellipsis;
        // the numbers are right-aligned and never shortened.
        g.drawText (cells[0], 0, y, nameWidth - 8, lineHeight, juce::Justification::centredLeft, true);

        for (int c = 1; c < cells.size(); ++c)
            g.drawText (cells[c], nameWidth + (c - 1) * columnWidth, y, columnWidth, lineHeight,
                        juce::Justification::centredRight, false);
    };

    g.setColour (palette[Palette::text]);
    g.setFont (interfaceFont (20.0f));
    g.drawText (roundsLine (results), 0, 0, width, lineHeight, juce::Justification::centred, true);

    // Headings are drawn in a dimmer text colour, and the rule below them uses that same colour.
    g.setColour (palette[Palette::text].withAlpha ((juce::uint8) 160));
    g.setFont (interfaceFont (17.0f));
    drawRow (headings, headerY);
    g.fillRect (0, headerY + lineHeight + 2, width, 1);

    g.setColour (palette[Palette::text]);
    g.setFont (interfaceFont (18.0f));

    for (int t = 0; t < results.tracks; ++t)
        drawRow (cellsFor (results, t), firstLineY + t * lineHeight);

    // The summary starts 8 px below the last track row.
    const auto summaryY = firstLineY + results.tracks * lineHeight + 8;
    g.setFont (interfaceFont (19.0f));
    g.drawText (countLine (results), 0, summaryY, width, lineHeight, juce::Justification::centredLeft, true);
    g.drawText (verdictLine (results), 0, summaryY + lineHeight, width, lineHeight, juce::Justification::centredLeft, true);
}
