/*
 * Paints a flat button from public fields that are read at every paint. A disabled button draws
 * grey. An enabled one picks its fill from the off, on and flash colours and draws it as a box, an
 * outline or a right-pointing triangle, adds an optional skip arrow, and centres a label whose
 * colour passes through a fixed order of overrides. Right presses are dropped before the base
 * class sees them, and double clicks go only to onDoubleClick.
 */
#include "look/SimpleButton.h"

#include "look/Contrast.h"
#include "look/InterfaceFont.h"

namespace
{
const juce::Colour disabledGrey { 0x739a9a9a };
}

SimpleButton::SimpleButton (const juce::String& buttonText)
    : juce::Button (buttonText)
{
}

void SimpleButton::mouseDown (const juce::MouseEvent& event)
{
    // A right click neither presses nor clicks.
    if (event.mods.isRightButtonDown())
        return;

    juce::Button::mouseDown (event);
}

void SimpleButton::mouseDoubleClick (const juce::MouseEvent&)
{
    if (onDoubleClick)
        onDoubleClick();
}

void SimpleButton::paintArrow (juce::Graphics& g, juce::Rectangle<float> bounds) const
{
    // Most of the box's smaller side, so that it reads even at the smallest zoom, with a
    // margin of fill around it.
    const auto size = std::min (bounds.getWidth(), bounds.getHeight()) * 0.6f;
    const auto mark = juce::Rectangle<float> (size, size).withCentre (bounds.getCentre());
    // The bar is 18% of the mark but never under 1 px: a 50 x 20 box gives a 12 px mark and a 2.16
    // px bar.
    const auto bar = std::max (1.0f, size * 0.18f);
    const auto pointsRight = arrow == Arrow::right;

    juce::Path path;
    const auto base = pointsRight ? mark.getX() : mark.getRight();
    // The triangle's tip stops at the bar's inner edge, so the two shapes meet without
    // overlapping.
    const auto tip = pointsRight ? mark.getRight() - bar : mark.getX() + bar;
    path.addTriangle (base, mark.getY(), base, mark.getBottom(), tip, mark.getCentreY());
    path.addRectangle (pointsRight ? mark.getRight() - bar : mark.getX(), mark.getY(), bar, mark.getHeight());

    g.setColour (arrowColour);
    g.fillPath (path);
}

void SimpleButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto label = getButtonText();

    if (! isEnabled())
    {
        if (! triangle)
        {
            g.setColour (disabledGrey);
            g.fillRect (bounds);
        }

        if (label.isNotEmpty())
        {
            g.setColour (disabledGrey);
            g.setFont (interfaceFont (textHeight));
            g.drawText (label, bounds, juce::Justification::centred, true);
        }

        return;
    }

    auto fill = offColour;

    // forceOff keeps the off colour whatever the toggle, press, hover or flash state.
    if (! forceOff && (getToggleState() || down || (highlightOnHover && highlighted)))
        fill = onColour;

    if (! forceOff && flashCountdown > 0)
    {
        fill = flashColour;
        // Each paint uses up one count, so the flash lasts that many repaints, and the owner has
        // to cause those repaints.
        --flashCountdown;
    }

    if (! triangle)
    {
        // The outline is drawn only when the fill is transparent.
        if (! fill.isTransparent())
        {
            g.setColour (fill);
            g.fillRect (bounds);
        }
        else if (! outlineColour.isTransparent())
        {
            g.setColour (outlineColour);
            g.drawRect (bounds, 1.0f);
        }
    }
    else if (! fill.isTransparent())
    {
        juce::Path path;
        path.startNewSubPath (0.0f, 0.0f);
        path.lineTo (bounds.getWidth(), bounds.getHeight() * 0.5f);
        path.lineTo (0.0f, bounds.getHeight());
        path.closeSubPath();
        g.setColour (fill);
        g.fillPath (path);
    }

    if (arrow != Arrow::none)
        paintArrow (g, bounds);

    if (label.isEmpty())
        return;

    // Later rules win, in this order: textColour, then the outline colour for an unfilled outlined
    // box, then hoverTextColour, then black or white on a filled box.
    auto colour = textColour;

    if (fill.isTransparent() && ! outlineColour.isTransparent())
        colour = outlineColour;

    if (highlightOnHover && highlighted && ! hoverTextColour.isTransparent())
        colour = hoverTextColour;

    if (labelReadsOnFill && ! fill.isTransparent() && ! triangle)
        colour = labelColourOn (fill);

    g.setColour (colour);
    g.setFont (interfaceFont (textHeight));
    g.drawText (label, bounds, juce::Justification::centred, true);
}
