#pragma once

class QuenlarAudioProcessor;

/** Stands in for the version check until it exists: the window's first tick calls it once
    per processor, and it checks nothing. */
inline void startUpdateCheck (QuenlarAudioProcessor&)
{
}
