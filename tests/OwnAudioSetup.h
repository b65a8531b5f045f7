#pragma once

#include <juce_core/juce_core.h>

namespace vyrTest
{
// The audio set-up a test program, and every app a test starts, runs with: an ALSA configuration of
// its own that names no device and loads no plug-in. The machine's configuration is never read, so
// a desktop's sound server, ALSA plug-ins or JACK never load into a test (their libraries leak and
// start servers of their own), no real device is ever opened, and every machine looks like one
// without a sound card: the Standalone's device scan finds nothing, as on a build server.
inline const char* const kOwnAlsaConfig = "# The test programs' own audio set-up: no device, no plug-in.\n";

// Writes the configuration into `folder`; the returned file is what ALSA_CONFIG_PATH names.
inline juce::File writeOwnAlsaConfig (const juce::File& folder)
{
    const auto file = folder.getChildFile ("alsa.conf");
    file.replaceWithText (kOwnAlsaConfig);
    return file;
}
}
