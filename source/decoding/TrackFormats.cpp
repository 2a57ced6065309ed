#include "decoding/TrackFormats.h"

#if ! JUCE_WINDOWS
 #include "decoding/Mp3Format.h"
#endif

namespace TrackFormats
{
void registerAll (juce::AudioFormatManager& formats)
{
#if JUCE_WINDOWS
    // Windows decodes MP3 with its own media framework.
    formats.registerBasicFormats();
#else
    // The framework's own MP3 decoder is never offered a file: it writes past its buffers
    // on crafted frames and keeps the encoder's delay and padding.
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
    formats.registerFormat (new juce::OggVorbisAudioFormat(), false);
    formats.registerFormat (new Mp3Format(), false);
#endif
}

juce::String fileWildcards()
{
    juce::AudioFormatManager formats;
    registerAll (formats);
    return formats.getWildcardForAllFormats();
}
} // namespace TrackFormats
