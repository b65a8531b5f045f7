/*
 * Draws and drives the audio source panel: a drop well that loads a file, a row of five buttons, a
 * seek row and a monitor gain row. The panel paints all of their art itself, drawing on its own
 * surface beneath and above child controls that are left transparent. Clicks and slider moves
 * write straight to the processor: the transport, the mic flag, the bypass parameter and the
 * player gain. A 50 ms timer reads the processor back and repaints only the area whose shown state
 * changed. resized sets dropArea, seekArea and gainArea, which paint, paintOverChildren and the
 * timer's partial repaints all rely on.
 */
#include "Ui/Shell/AudioSourcePanel.h"

#include "Core/PluginProcessor.h"
#include "Files/AudioIo.h"
#include "Ui/Controls/GhostButton.h"
#include "Ui/Controls/VyrMeterHelpers.h"
#include "Ui/Foundation/VyrLucide.h"
#include "Ui/Foundation/VyrPainting.h"
#include "Ui/Foundation/VyrTheme.h"
#include "Ui/Foundation/VyrLoadFlow.h"

namespace
{
juce::String utf8 (const char* s) { return juce::String::fromUTF8 (s); }

juce::Colour whiteA (int a) { return juce::Colours::white.withAlpha ((juce::uint8) a); }
juce::Colour blackA (int a) { return juce::Colours::black.withAlpha ((juce::uint8) a); }

// A colour brightened by k: each channel x -> 255 - (255 - x) / (1 + k), alpha kept.
juce::Colour brighten (juce::Colour c, float k)
{
    // Each channel moves a share of its distance toward 255. For k=0.08, a channel at 0 becomes
    // 255 - 255/1.08 = 18.9, truncated to 18, while 255 stays at 255.
    auto ch = [k] (juce::uint8 x) { return (juce::uint8) juce::jlimit (0, 255, (int) (255.0f - (255.0f - (float) x) / (1.0f + k))); };
    return juce::Colour (ch (c.getRed()), ch (c.getGreen()), ch (c.getBlue()), c.getAlpha());
}

juce::Colour wellColour (int theme)
{
    // A theme index outside 0 to 5 falls back to the value in slot 2.
    const juce::uint32 wells[6] = { 0xff243044, 0xff2a2148, 0xff2a2e35, 0xff2e2418, 0xff1c262c, 0xffd5ddd5 };
    return juce::Colour (theme >= 0 && theme <= 5 ? wells[theme] : 0xff2a2e35);
}

using IconPainter = void (*) (juce::Graphics&, juce::Rectangle<float>, juce::Colour);

void drawStopIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c) { vyrLucide::strokeD (g, r, c, "M3 3h18v18H3z"); }
void drawPowerIcon (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour c)
{
    vyrLucide::strokeD (g, r, c, "M12 2v10");
    vyrLucide::strokeD (g, r, c, "M18.4 6.6a9 9 0 1 1-12.77.04");
}

void paintSourceButton (juce::Graphics& g, juce::Button& b, IconPainter icon, const juce::String& label, bool lit, juce::Colour accent)
{
    const auto r = b.getBounds().toFloat();
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
    // A pressed button is painted lit even when its state is off.
    lit = lit || b.isDown();
    juce::Colour labelColour;
    if (lit)
    {
        float hue, sat, bri;
        vyrToHsb (accent, hue, sat, bri);
        // The lit face uses the accent's hue with saturation and brightness capped at 0.7, so a
        // very bright accent still gives a face dark enough for the near-white label.
        const auto P = juce::Colour::fromHSV (hue, juce::jmin (0.9f * sat, 0.7f), juce::jmin (0.82f * bri, 0.7f), accent.getFloatAlpha());
        g.setGradientFill (juce::ColourGradient::vertical (brighten (P, 0.08f), y, P, y + h));
        g.fillRoundedRectangle (r, 8.0f);
        g.setColour (whiteA (0x1a));
        g.fillRoundedRectangle (x + 1.2f, y, juce::jmax (w - 2.4f, 0.0f), juce::jmax (0.42f * h, 0.0f), 8.0f);
        g.setColour (P.interpolatedWith (juce::Colours::white, 0.42f).withAlpha ((juce::uint8) 0xc7));
        g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 7.5f, 1.05f);
        float ph, ps, pb;
        vyrToHsb (P, ph, ps, pb);
        // The label takes the face's hue at low saturation (at most 0.2) and 0.92 brightness,
        // giving a tinted near-white.
        labelColour = juce::Colour::fromHSV (ph, juce::jmin (0.28f * ps, 0.2f), 0.92f, 1.0f);
    }
    else
    {
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff3a434e), y, juce::Colour (0xff1c222a), y + h));
        g.fillRoundedRectangle (r, 8.0f);
        g.setColour (whiteA (0x1a));
        g.fillRoundedRectangle (x + 1.2f, y, juce::jmax (w - 2.4f, 0.0f), juce::jmax (0.4f * h, 0.0f), 8.0f);
        g.setColour (whiteA (0x47));
        g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 8.0f, 1.15f);
        g.setColour (accent.withAlpha ((juce::uint8) 0x8c));
        g.drawRoundedRectangle (x + 1.6f, y + 1.6f, juce::jmax (w - 3.2f, 0.0f), juce::jmax (h - 3.2f, 0.0f), 7.0f, 1.0f);
        labelColour = juce::Colours::white;
    }
    // The 14 px icon is centred in the inner height: for h=32, inner=20 and the icon top is y+9,
    // leaving 9 px above and below.
    const float inner = juce::jmax (h - 12.0f, 0.0f);
    icon (g, { x + 8.0f, y + 6.0f + inner / 2.0f - 7.0f, 14.0f, 14.0f }, labelColour);
    g.setColour (labelColour);
    g.setFont (juce::Font (11.0f, juce::Font::bold));
    // The label starts after the icon at x+26, keeps 8 px of right padding, and is shrunk to fit
    // one line rather than wrapped.
    g.drawFittedText (label, juce::Rectangle<float> (x + 26.0f, y + 6.0f, juce::jmax (juce::jmax (w - 16.0f, 0.0f) - 18.0f, 0.0f), inner).toNearestInt(),
                      juce::Justification::centredLeft, 1, 1.0f);
}
}

int AudioSourcePanel::identityPad (int themeId) noexcept
{
    // Extra inner padding for themes 0, 2 and 5; the other themes have none. resized, paint and
    // statusChipArea all use it so the layout and the art agree.
    switch (themeId)
    {
        case 0: return 8;
        case 2: return 6;
        case 5: return 12;
        default: return 0;
    }
}

juce::String AudioSourcePanel::fmtTime (double seconds)
{
    // NaN, infinity and negative times all show as 0:00.
    if (! std::isfinite (seconds) || seconds < 0.0)
        seconds = 0.0;
    const auto minutes = (juce::int64) (seconds / 60.0);
    // Minutes are not capped at 59: 125.7 s gives 2 minutes and floor(5.7)=5, shown as "2:05".
    const int secs = (int) std::floor (std::fmod (seconds, 60.0));
    return juce::String (minutes) + ":" + juce::String (secs).paddedLeft ('0', 2);
}

juce::String AudioSourcePanel::gainText (float g)
{
    // NaN fails g > 0 and takes the floor. Since 0.0001 is already -80 dB, the -90 test below
    // catches only that -100 floor; 0.5 gives "-6.0 dB".
    const float db = (g <= 0.0001f || ! (g > 0.0f)) ? -100.0f : juce::jmax (20.0f * std::log10 (g), -100.0f);
    if (db < -90.0f)
        return utf8 ("\xe2\x88\x92\xe2\x88\x9e dB");
    return juce::String (db, 1) + " dB";
}

AudioSourcePanel::AudioSourcePanel (VyrAudioProcessor& p) : processor (p)
{
    for (auto* b : { &playButton, &stopButton, &micButton, &bypassButton, &resetButton })
    {
        ghostBtn (*b);
        b->setViewportIgnoreDragFlag (true);
        b->setTriggeredOnMouseDown (true);
        b->onStateChange = [this, b] { repaint (b->getBounds().expanded (10).getIntersection (getLocalBounds())); };
        addAndMakeVisible (*b);
    }
    infoButton.setPanel ("source", juce::Colour (0xff34d399));
    addAndMakeVisible (infoButton);

    playButton.setTooltip (utf8 ("Play / Pause  \xc2\xb7  Space"));
    resetButton.setTooltip ("Restore all panels to defaults");
    // Reset is the one button that acts on release rather than on press.
    resetButton.setTriggeredOnMouseDown (false);

    playButton.onClick = [this]
    {
        // Play toggles: it stops a playing transport, otherwise it asks the processor to play the
        // file.
        if (processor.transport.isPlaying())
            processor.transport.stop();
        else
            processor.playFile();
        repaint();
    };
    stopButton.onClick = [this]
    {
        processor.transport.stop();
        processor.transport.setPosition (0.0);
        repaint();
    };
    micButton.onClick = [this]
    {
        processor.micInput.store (! processor.micInput.load());
        repaint();
    };
    bypassButton.onClick = [this]
    {
        if (auto* param = processor.apvts.getParameter ("bypass"))
            param->setValueNotifyingHost (param->getValue() < 0.5f ? 1.0f : 0.0f);
        repaint();
    };
    resetButton.onClick = [this]
    {
        processor.recallInitState();
        // Taking the new state version here keeps the timer from treating the reset as an outside
        // change. The gain slider is set directly without notification, so the value is not
        // written back to the processor.
        lastStateVersion = processor.stateVersion.load();
        gainSlider.setValue (processor.playerGain.load(), juce::dontSendNotification);
    };

    for (auto* s : { &seekSlider, &gainSlider })
    {
        s->setSliderStyle (juce::Slider::LinearHorizontal);
        s->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        s->setScrollWheelEnabled (false);
        s->setViewportIgnoreDragFlag (true);
        // All three colours are transparent because paintOverChildren draws the tracks, fills and
        // thumbs over these sliders.
        s->setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
        s->setColour (juce::Slider::trackColourId, juce::Colours::transparentBlack);
        s->setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);
    }
    seekSlider.setRange (0.0, 1.0, 0.001);
    // Seeking happens only when a drag ends. Meanwhile the timer leaves the slider alone while the
    // mouse is down on it.
    seekSlider.onDragEnd = [this] { seekToSlider(); };
    addAndMakeVisible (seekSlider);
    gainSlider.setRange (0.0, 1.0, 0.01);
    gainSlider.setValue (0.8, juce::dontSendNotification);
    gainSlider.onValueChange = [this]
    {
        processor.playerGain.store ((float) gainSlider.getValue());
        repaint();
    };
    addAndMakeVisible (gainSlider);

    // The timer runs every 50 ms, about 20 checks a second, and drives every refresh of processor
    // state shown here.
    startTimer (50);
}

AudioSourcePanel::~AudioSourcePanel()
{
    // The timer is stopped and any open file chooser released before members are destroyed.
    stopTimer();
    chooser.reset();
}

bool AudioSourcePanel::bypassOn() const
{
    if (auto* param = processor.apvts.getParameter ("bypass"))
        return param->getValue() >= 0.5f;
    return false;
}

void AudioSourcePanel::seekToSlider()
{
    auto& t = processor.transport;
    const double len = t.getLengthInSeconds();
    // Seconds are turned into a sample index through total length / duration. A 10 s file of
    // 480000 samples gives 48000, so a slider value of 0.25 seeks to sample 120000. Nothing
    // happens when the length is unknown.
    const double sr = len > 0.0 ? (double) t.getTotalLength() / len : 0.0;
    if (sr > 0.0 && len > 0.0)
        t.setNextReadPosition ((juce::int64) (sr * juce::jlimit (0.0, len, seekSlider.getValue() * len)));
}

void AudioSourcePanel::mouseUp (const juce::MouseEvent& e)
{
    if (dropArea.contains (e.getPosition()))
        browse();
}

void AudioSourcePanel::browse()
{
    // The chooser's callback may run after the panel is gone. In that case the SafePointer reads
    // null and the callback does nothing.
    juce::Component::SafePointer<AudioSourcePanel> safe (this);
    chooser = vyrLoadFlow::browse ([safe] (const juce::File& file)
                                   {
                                       if (safe == nullptr)
                                           return;
                                       safe->loadChosen (file);
                                       safe->chooser.reset();
                                   });
}

void AudioSourcePanel::loadChosen (const juce::File& file)
{
    if (file.existsAsFile())
        processor.loadAudioFile (file);
    repaint();
}

bool AudioSourcePanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the first file of a drag is checked, and only that file is loaded on drop.
    return ! files.isEmpty() && vyrAudioIo::isLoadableFile (juce::File (files[0]));
}

void AudioSourcePanel::fileDragEnter (const juce::StringArray&, int, int)
{
    dragOver = true;
    repaint();
}

void AudioSourcePanel::fileDragExit (const juce::StringArray&)
{
    dragOver = false;
    repaint();
}

void AudioSourcePanel::filesDropped (const juce::StringArray& files, int, int)
{
    dragOver = false;
    if (! files.isEmpty() && vyrAudioIo::isLoadableFile (juce::File (files[0])))
        processor.loadAudioFile (juce::File (files[0]));
    repaint();
}

void AudioSourcePanel::resized()
{
    const int W = getWidth(), H = getHeight();
    const int pad = identityPad (processor.themeIndex.load());
    infoButton.setBounds (W - pad - 132, 12, 18, 18);
    const int x0 = pad + 16;
    const int iw = juce::jmax (W - 2 * x0, 0);
    const int h0 = juce::jmax (H - 28, 0);
    const int head = juce::jmin (h0, 24);
    int rem = h0 - head;
    // Once at least 200 px remain, the well takes all but 128 px: exactly the gaps and rows below
    // it (12+32+12+28+12+32). Otherwise the well takes at most 72 px and the rows below shrink.
    // For W=600, H=400, pad=0: dh=220, the buttons sit at y=270, the seek row at 314 and the gain
    // row at 354.
    const int dh = juce::jmin (rem, juce::jmax (rem, 200) - 128);
    dropArea = { x0, head + 14, iw, juce::jmax (dh, 0) };
    rem -= dh;
    const int g1 = juce::jmin (rem, 12);
    const int by = head + 14 + dh + g1;
    rem -= g1;

    // Five equal slots with 8 px gaps. The reset button takes whatever width is left, so rounding
    // never leaves a gap at the right end: iw=568 gives bw=107, with reset 108 wide.
    const int bw = juce::jmax ((iw - 32) / 5, 1), step = bw + 8;
    juce::TextButton* row[4] = { &playButton, &stopButton, &micButton, &bypassButton };
    for (int i = 0; i < 4; ++i)
        row[i]->setBounds (x0 + i * step, by, bw, 32);
    resetButton.setBounds (x0 + 4 * step, by, juce::jmax (iw - 4 * step, 0), 32);

    const int r = juce::jmin (rem, 32);
    rem -= r;
    const int g2 = juce::jmin (rem, 12);
    rem -= g2;
    const int sy = by + r + g2;
    const int sh = juce::jmin (rem, 28);
    rem -= sh;
    seekArea = { x0, sy, iw, juce::jmax (sh, 0) };
    const int inner = juce::jmax (W - 2 * x0, 16) - 16;
    const int m = juce::jmin (inner, 36);
    // The seek slider leaves 36 px at each end of the row for the two time readouts, which
    // paintOverChildren draws 40 px wide.
    seekSlider.setBounds (x0 + 8 + m, sy + 6, juce::jmax ((inner - m) - juce::jmin (inner - m, 36), 0), juce::jmax (juce::jmax (sh, 12) - 12, 0));

    const int g3 = juce::jmin (rem, 12);
    const int gy = sy + sh + g3;
    const int gh = juce::jmin (rem - g3, 32);
    gainArea = { x0, gy, iw, juce::jmax (gh, 0) };
    const int m2 = juce::jmin (inner, 108);
    // The gain slider starts after the MONITOR OUT label and speaker icon (108 px in) and leaves
    // 62 px on the right for the dB readout.
    gainSlider.setBounds (x0 + 8 + m2, gy + 8, juce::jmax ((inner - m2) - juce::jmin (inner - m2, 62), 0), juce::jmax (gh - 16, 0));
}

juce::String AudioSourcePanel::wellText() const
{
    // Name, error and channel note are joined into one string, so a change in any of them shows up
    // as a single comparison in the timer.
    return processor.loadedName + "\n" + processor.loadError + "\n" + processor.loadedChannelsNote();
}

bool AudioSourcePanel::isEngineReady() const
{
    return processor.fileLoaded || processor.utilEnabled.load();
}

juce::Rectangle<float> AudioSourcePanel::statusChipArea() const
{
    // A 94 × 20 chip 16 px in from the right edge, plus the theme padding; the info button sits
    // just to its left.
    return { (float) (getWidth() - 110 - identityPad (processor.themeIndex.load())), 10.0f, 94.0f, 20.0f };
}

void AudioSourcePanel::timerCallback()
{
    // A changed state version means something outside this panel changed the processor, so the
    // gain slider is resynced without notification.
    const int v = processor.stateVersion.load();
    if (v != lastStateVersion)
    {
        lastStateVersion = v;
        gainSlider.setValue (processor.playerGain.load(), juce::dontSendNotification);
    }
    auto& t = processor.transport;
    const bool playing = t.isPlaying();
    const double len = t.getLengthInSeconds();
    // The slider follows the transport in steps of a quarter pixel of its track: a smaller move
    // shows nothing, and each change of the slider's value repaints it.
    if (len > 0.0 && ! seekSlider.isMouseButtonDown())
    {
        const double fraction = t.getCurrentPosition() / len;
        const double step = 1.0 / juce::jmax (4.0 * seekSlider.getWidth(), 1.0);
        // Values at or beyond the ends are always applied, so the thumb lands exactly on 0 or 1
        // even when the last move is smaller than a quarter pixel.
        if (std::abs (fraction - seekSlider.getValue()) >= step || fraction <= 0.0 || fraction >= 1.0)
            seekSlider.setValue (fraction, juce::dontSendNotification);
    }

    // When vyrVisibleInScroll reports false, the seek slider still tracks the transport but no
    // repaints are requested.
    if (! vyrVisibleInScroll (*this))
        return;
    // A file loaded elsewhere (the transport strip, a drop on another page) or the generator
    // switched on makes the engine ready: the status chip says so at once.
    if (const int ready = isEngineReady() ? 1 : 0; ready != lastReady)
    {
        lastReady = ready;
        repaint (statusChipArea().getSmallestIntegerContainer().expanded (2).getIntersection (getLocalBounds()));
    }
    // A play or pause change repaints the whole panel and records the well text at the same time,
    // so the next tick doesn't repaint the well a second time.
    if ((int) playing != lastPlaying)
    {
        lastPlaying = (int) playing;
        lastWellText = wellText();
        repaint();
        return;
    }
    // A file loaded, failed or gone from under the player while it was paused: the well says so.
    if (const auto well = wellText(); well != lastWellText)
    {
        lastWellText = well;
        repaint (dropArea.expanded (4).getIntersection (getLocalBounds()));
    }
    // The seek row shows the position as a time in whole seconds and as the slider's thumb.
    const juce::String shownSeek = fmtTime (len > 0.0 ? t.getCurrentPosition() : 0.0) + fmtTime (juce::jmax (0.0, len))
                                   + juce::String (seekSlider.getValue(), 6);
    if (shownSeek != lastSeek)
    {
        lastSeek = shownSeek;
        const auto area = seekArea.getIntersection (getLocalBounds());
        if (! area.isEmpty())
            repaint (area);
    }
}

void AudioSourcePanel::paint (juce::Graphics& g)
{
    const int W = getWidth(), H = getHeight();
    const int themeId = processor.themeIndex.load();
    const auto& theme = vyrTheme (themeId);
    const bool light = theme.light;
    const auto ink = vyrInk (vyrClampTheme (themeId));
    const int pad = identityPad (themeId);

    // The chrome is inset 1 px on each side, and its size clamps at 0.
    vyrPaintPanelChrome (g, { 1.0f, 1.0f, (float) juce::jmax (W - 2, 0), (float) juce::jmax (H - 2, 0) }, theme, true);

    g.setColour (theme.textColour());
    g.setFont (juce::Font (12.0f, juce::Font::bold).withExtraKerningFactor (0.14f));
    g.drawText ("AUDIO SOURCE", pad + 16, 10, 180, 18, juce::Justification::centredLeft, true);

    // status chip
    {
        const bool ready = isEngineReady();
        const auto chipArea = statusChipArea();
        juce::Colour fill, outline, text;
        // The light theme uses its ink colours whether or not the engine is ready. Dark themes use
        // green when ready and the theme's well colour when not.
        if (light)
        {
            fill = ready ? juce::Colour (0x292c5f52) : blackA (0x1a);
            outline = ink.withAlpha ((juce::uint8) 0x66);
            text = ink;
        }
        else if (ready)
            fill = juce::Colour (0x3334d399), outline = juce::Colour (0xb234d399), text = juce::Colour (0xff6ee7b7);
        else
            fill = wellColour (themeId), outline = whiteA (0x4c), text = whiteA (0xb2);
        g.setColour (fill);
        g.fillRoundedRectangle (chipArea, 10.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (chipArea, 10.0f, 1.0f);
        g.setColour (text);
        g.setFont (juce::Font (10.0f));
        g.drawText (ready ? utf8 ("\xe2\x97\x8f Engine Ready") : utf8 ("\xe2\x97\x8b Initialising"), chipArea, juce::Justification::centred, true);
    }

    // drop well
    if (! dropArea.isEmpty())
    {
        const auto a = dropArea.toFloat();
        const float x = a.getX(), y = a.getY(), w = a.getWidth(), h = a.getHeight(), cx = a.getCentreX(), cy = a.getCentreY();
        const auto c0 = brighten (theme.panelTopColour(), 0.16f);
        const auto c1 = theme.panelBottomColour().interpolatedWith (wellColour (themeId), 0.55f);
        {
            juce::Graphics::ScopedSaveState save (g);
            juce::Path clip;
            clip.addRoundedRectangle (a, 12.0f);
            g.reduceClipRegion (clip);
            // A radial gradient clipped to the well's rounded outline. Its radius is 0.58 of the
            // longer side, so the outer colour reaches the well's corners.
            const float L = 0.58f * juce::jmax (w, h);
            juce::ColourGradient grad (c0, cx, cy, c1, cx + L, cy, true);
            grad.addColour (0.62, c0.interpolatedWith (c1, 0.55f));
            g.setGradientFill (grad);
            g.fillEllipse (cx - L, cy - L, 2 * L, 2 * L);
        }
        g.setColour (whiteA (0x1a));
        g.drawRoundedRectangle (x + 0.9f, y + 0.7f, juce::jmax (w - 2.4f, 0.0f), juce::jmax (h - 2.4f, 0.0f), 12.0f, 1.0f);
        g.setColour (blackA (0x47));
        g.drawRoundedRectangle (x + 1.7f, y + 2.0f, juce::jmax (w - 2.4f, 0.0f), juce::jmax (h - 2.4f, 0.0f), 12.0f, 1.0f);
        // During a file drag over the panel the outline turns thicker and coloured.
        if (dragOver)
        {
            g.setColour (juce::Colour (0xffa78bfa));
            g.drawRoundedRectangle (a, 12.0f, 1.6f);
        }
        else
        {
            g.setColour (whiteA (0x29));
            g.drawRoundedRectangle (a, 12.0f, 1.0f);
        }
        const auto disc = light ? juce::Colours::black : juce::Colours::white;
        g.setColour (disc.withAlpha ((juce::uint8) 0x14));
        g.fillEllipse (cx - 18.0f, cy - 28.0f, 36.0f, 36.0f);
        g.setColour (disc.withAlpha ((juce::uint8) 0x38));
        g.drawEllipse (cx - 18.0f, cy - 28.0f, 36.0f, 36.0f, 1.0f);
        const auto glyph = dragOver ? juce::Colour (0xffc4b5fd) : (light ? ink : whiteA (0xd9));
        const juce::Rectangle<float> box (cx - 10.0f, cy - 20.0f, 20.0f, 20.0f);
        // An upload arrow drawn from path data into a 20 px box above the centre, with its shaft
        // drawn as a separate line.
        vyrLucide::strokeD (g, box, glyph, "M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4");
        vyrLucide::strokeD (g, box, glyph, "M17 8l-5-5-5 5");
        g.setColour (glyph);
        g.drawLine (cx, cy - 17.5f, cx, cy - 7.5f, 1.6667f);

        // The text block starts 8 px below the well's centre, under the upload disc.
        const int t = (int) (cy + 8.0f);
        const int tx = (int) x + 12, tw = (int) w - 24;
        g.setFont (juce::Font (13.0f));
        if (processor.loadedName.isNotEmpty())
        {
            g.setColour (light ? ink : juce::Colours::white);
            g.drawText (processor.transport.isPlaying() ? "Now playing:" : "Now loaded:", tx, t + 4, tw, 16, juce::Justification::centred, true);
            g.setColour (light ? juce::Colour (0xff2c5f52) : juce::Colour (0xffc4b5fd));
            g.setFont (juce::Font (13.0f, juce::Font::bold));
            g.drawText (processor.loadedName, tx, t + 20, tw, 20, juce::Justification::centred, true);
        }
        else
        {
            g.setColour (light ? ink.withAlpha ((juce::uint8) 0xe6) : whiteA (0xd9));
            g.drawFittedText ("Drag & drop an audio file, or click to browse", tx, t + 4, tw, 36, juce::Justification::centred, 2);
        }

        // A failed load keeps the loaded file; say why it failed (or that the loaded file went
        // away), at the foot of the well. Otherwise a song of more than two channels says which
        // two are used.
        if (processor.loadError.isNotEmpty())
        {
            g.setColour (juce::Colour (0xfffbbf24));
            g.setFont (juce::Font (11.0f));
            g.drawFittedText (processor.loadError, tx, (int) a.getBottom() - 34, tw, 30, juce::Justification::centred, 2, 1.0f);
        }
        else if (const auto channels = processor.loadedChannelsNote(); channels.isNotEmpty())
        {
            g.setColour (light ? ink.withAlpha ((juce::uint8) 0xcc) : whiteA (0xb2));
            g.setFont (juce::Font (11.0f));
            g.drawFittedText (channels, tx, (int) a.getBottom() - 34, tw, 30, juce::Justification::centred, 2, 1.0f);
        }
    }

    const bool playing = processor.transport.isPlaying();
    // Play, mic and bypass are lit by their current state. Stop and reset are lit only while
    // pressed.
    paintSourceButton (g, playButton, playing ? vyrLucide::drawPause : vyrLucide::drawPlay, playing ? "Pause" : "Play", playing,
                       juce::Colour (0xff8b5cf6));
    paintSourceButton (g, stopButton, drawStopIcon, "Stop", false, juce::Colour (0xfff87171));
    const bool mic = processor.micInput.load();
    paintSourceButton (g, micButton, mic ? vyrLucide::drawMic : vyrLucide::drawMicOff, mic ? "Mic On" : "Mic", mic, juce::Colour (0xfff43f5e));
    const bool byp = bypassOn();
    paintSourceButton (g, bypassButton, drawPowerIcon, byp ? "Bypass On" : "Bypass", byp, juce::Colour (0xfff59e0b));
    paintSourceButton (g, resetButton, vyrLucide::drawRotateCcw, "Reset", false, juce::Colour (0xff67e8f9));
}

void AudioSourcePanel::paintOverChildren (juce::Graphics& g)
{
    // A shared rounded, nearly opaque backing for the seek and gain rows, drawn over the
    // transparent sliders.
    auto row = [&g] (juce::Rectangle<int> area)
    {
        const auto a = area.toFloat();
        g.setColour (juce::Colour (0xeb2a2e35));
        g.fillRoundedRectangle (a, 8.0f);
        g.setColour (whiteA (0x26));
        g.drawRoundedRectangle (a, 8.0f, 1.0f);
    };

    if (! seekArea.isEmpty())
    {
        row (seekArea);
        const auto& t = processor.transport;
        const double len = juce::jmax (0.0, t.getLengthInSeconds());
        const double pos = len > 0.0 ? t.getCurrentPosition() : 0.0;
        g.setColour (whiteA (0xb2));
        g.setFont (juce::Font (10.0f));
        g.drawText (fmtTime (pos), seekArea.getX(), seekArea.getY(), 40, seekArea.getHeight(), juce::Justification::centred, false);
        g.drawText (fmtTime (len), seekArea.getRight() - 40, seekArea.getY(), 40, seekArea.getHeight(), juce::Justification::centred, false);

        const auto s = seekSlider.getBounds().toFloat();
        // The fill and the 14 px thumb follow the slider's value, with the thumb centred on the
        // value's position along the track.
        const float v = (float) seekSlider.getValue(), mid = s.getCentreY();
        g.setColour (whiteA (0x1a));
        g.fillRoundedRectangle (s.getX(), mid - 3.0f, s.getWidth(), 6.0f, 3.0f);
        g.setGradientFill (juce::ColourGradient::horizontal (juce::Colour (0xff7c3aed), s.getX(), juce::Colour (0xffa78bfa),
                                                             s.getX() + juce::jmax (s.getWidth() * v, 1.0f)));
        g.fillRoundedRectangle (s.getX(), mid - 3.0f, juce::jmax (s.getWidth() * v, 0.0f), 6.0f, 3.0f);
        const juce::Rectangle<float> thumb (s.getX() + s.getWidth() * v - 7.0f, mid - 7.0f, 14.0f, 14.0f);
        g.setColour (juce::Colours::white);
        g.fillEllipse (thumb);
        g.setColour (whiteA (0x59));
        g.drawEllipse (thumb, 1.0f);
    }

    if (! gainArea.isEmpty())
    {
        row (gainArea);
        const auto a = gainArea;
        g.setColour (juce::Colour (0xffb4bcc6));
        g.setFont (juce::Font (9.0f).withExtraKerningFactor (0.14f));
        g.drawText ("MONITOR OUT", a.getX() + 10, a.getY(), 86, a.getHeight(), juce::Justification::centredLeft, true);
        const juce::Rectangle<float> spk ((float) a.getX() + 96.0f, (float) a.getY() + (float) a.getHeight() / 2.0f - 8.0f, 16.0f, 16.0f);
        for (auto* d : { "M11 5 6 9H2v6h4l5 4z", "M15.54 8.46a5 5 0 0 1 0 7.07", "M19.07 4.93a10 10 0 0 1 0 14.14" })
            vyrLucide::strokeD (g, spk, whiteA (0xcc), d);

        const auto s = gainSlider.getBounds().toFloat();
        const float v = (float) gainSlider.getValue(), mid = s.getCentreY();
        g.setColour (whiteA (0x1a));
        g.fillRoundedRectangle (s.getX(), mid - 3.0f, s.getWidth(), 6.0f, 3.0f);
        g.setColour (juce::Colour (0xffa78bfa));
        g.fillRoundedRectangle (s.getX(), mid - 3.0f, juce::jmax (s.getWidth() * v, 0.0f), 6.0f, 3.0f);
        g.setColour (juce::Colour (0xffc4b5fd));
        g.fillEllipse (s.getX() + s.getWidth() * v - 6.0f, mid - 6.0f, 12.0f, 12.0f);

        g.setFont (juce::Font (11.0f));
        // The dB readout shows the processor's player gain rather than the slider's value.
        g.drawText (gainText (processor.playerGain.load()), a.getRight() - 70, a.getY(), 62, a.getHeight(), juce::Justification::centredRight, false);
    }
}
