#pragma once

#include <juce_core/juce_core.h>

// How a click with the Alt modifier is written on this platform: the key is called Option on a
// Mac and Alt elsewhere.
inline juce::String vyrAltClickText()
{
#if JUCE_MAC
    return "Option-click";
#else
    return "Alt-click";
#endif
}
