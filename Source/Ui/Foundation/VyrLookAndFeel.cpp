/*
 * Gives the editor its shared look-and-feel. The constructor sets the stock widget colours and
 * installs a FontMapper as the framework default, so every font, whichever look-and-feel asks for
 * it, goes through resolveFace to an installed family and style and comes back wrapped in
 * DotKeepingTypeface. Text buttons are drawn by branching on component ID, and for the enamel
 * style on themeId, which drawButtonBackground clamps before use. Combo boxes marked with a
 * component property get a compact font, label layout and frame through three overrides that each
 * test that property. The destructor gives the default back only if the mapper still holds it.
 */
#include "Ui/Foundation/VyrLookAndFeel.h"

#include "Ui/Foundation/VyrLucide.h"
#include "Ui/Foundation/VyrPainting.h"
#include "Ui/Foundation/VyrTheme.h"

#include <cmath>
#include <vector>

namespace
{
// Substituted for any named family that is not installed, and also set as the framework's own
// fallback font name, so both paths end on the same face.
const juce::String kFallbackFamily ("DejaVu Sans");

// Opaque white or black with an alpha of 0..255, for the translucent strokes and fills below.
juce::Colour white (juce::uint8 a) { return juce::Colour (0xffffffffu).withAlpha (a); }
juce::Colour black (juce::uint8 a) { return juce::Colour (0xff000000u).withAlpha (a); }

// Only TextButtons whose text is "on" or "off", in any case, count as pills: they get a
// half-height radius and a power icon instead of text.
bool isPillText (const juce::Button& b)
{
    if (dynamic_cast<const juce::TextButton*> (&b) == nullptr)
        return false;
    const auto t = b.getButtonText();
    return t.equalsIgnoreCase ("on") || t.equalsIgnoreCase ("off");
}

// A function-local static is built once, on first call, so the typeface scan is paid only the
// first time a font is resolved.
const juce::StringArray& installedFamilies()
{
    // The font list of this machine does not change while the plug-in runs.
    static const juce::StringArray families = juce::Font::findAllTypefaceNames();
    return families;
}

// Plain substring test on family and style, so "Arial Black", "SemiBold" or "Medium" all count as
// weighted; an empty family string just tests the style.
bool carriesWeight (const juce::String& family, const juce::String& style)
{
    for (const auto* w : { "Black", "Heavy", "Bold", "Demi", "Semi", "Medium" })
        if (family.containsIgnoreCase (w) || style.containsIgnoreCase (w))
            return true;
    return false;
}
}

// Only the widgets' stock colours are set here; text-button colours are chosen per button in
// drawButtonBackground and drawButtonText.
VyrLookAndFeel::VyrLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff1a1c20));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2a2e35));
    setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff22d3ee));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffd4d8de));
    setColour (juce::TextButton::textColourOnId, juce::Colour (0xffd4dce2));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff22262c));
    setColour (juce::ComboBox::outlineColourId, white (0x26));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff22262c));
    setColour (juce::PopupMenu::textColourId, white (0xd9));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, white (0x1a));

    // Fonts resolve through the default look-and-feel; while this one lives the font mapper is
    // that default, so a named family that is not installed never draws empty text.
    juce::Font::setFallbackFontName (kFallbackFamily);
    // The fallback name is set before the mapper becomes the default, and the typeface cache is
    // cleared after, so faces cached under the previous default are looked up again through the
    // mapper.
    fontMapper = std::make_unique<FontMapper>();
    juce::LookAndFeel::setDefaultLookAndFeel (fontMapper.get());
    juce::Typeface::clearTypefaceCache();
}

// Resets the default to the framework's own only when the mapper is still the default; if
// something else was installed meanwhile it is left alone. The mapper itself is destroyed with the
// unique_ptr after this body.
VyrLookAndFeel::~VyrLookAndFeel()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == fontMapper.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

namespace
{
// A typeface drawn as the framework draws it, except that a detached mark over a glyph (the dot of
// "i" and "j", umlauts, the bar of "!") keeps at least one pixel row clear above the part below it.
// The framework rasterises outlines without the font's own hinting, snapping only the baseline,
// x-height and cap height (and lifting the x-height rather than lowering it); at small sizes the
// half-pixel gap under the dot of DejaVu's "i" then fills with the anti-aliased edges of both, and
// "Mid" reads "Mld". Widths, outlines and metrics are the wrapped typeface's own.
class DotKeepingTypeface : public juce::Typeface
{
public:
    // The base is named after the wrapped face, so lookups by name and style still find it; every
    // metric below is forwarded unchanged.
    explicit DotKeepingTypeface (juce::Typeface::Ptr wrapped)
        : juce::Typeface (wrapped->getName(), wrapped->getStyle()), inner (std::move (wrapped)) {}

    float getAscent() const override { return inner->getAscent(); }
    float getDescent() const override { return inner->getDescent(); }
    float getHeightToPointsFactor() const override { return inner->getHeightToPointsFactor(); }
    float getStringWidth (const juce::String& text) override { return inner->getStringWidth (text); }
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override
    {
        inner->getGlyphPositions (text, glyphs, xOffsets);
    }
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override { return inner->getOutlineForGlyph (glyphNumber, path); }
    bool isSuitableForFont (const juce::Font& f) const override { return inner->isSuitableForFont (f); }
    bool isHinted() const override { return inner->isHinted(); }

    // The framework takes ownership of the returned edge table. An empty outline, such as a space,
    // yields nullptr and nothing is drawn.
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight) override
    {
        juce::Path path;
        if (! inner->getOutlineForGlyph (glyphNumber, path) || path.isEmpty())
            return nullptr;
        // The wrapped face's own vertical snapping is applied first, so the marks are separated
        // from the outline as it will actually land on pixel rows.
        inner->applyVerticalHintingTransform (fontHeight, path);
        if (fontHeight > 3.0f && fontHeight < 25.0f) // the sizes the framework snaps; larger marks stand clear
            path = keepMarksApart (path, fontHeight);
        // The box is widened by one pixel on each side so anti-aliased edges at the glyph's sides
        // are not cut off.
        return new juce::EdgeTable (path.getBoundsTransformed (transform).getSmallestIntegerContainer().expanded (1, 0), path, transform);
    }

    // The outline (in units of the font height, baseline at 0, y growing downwards) with every
    // contour that lies wholly above another one it overlaps sideways lifted, where needed, until a
    // whole pixel row stays clear between them (the glyph is drawn at a whole-pixel baseline).
    static juce::Path keepMarksApart (const juce::Path& path, float fontHeight)
    {
        // Splits the outline into one path per contour; a contour that does not begin with
        // startNewSubPath still gets a path because an empty list always starts one.
        std::vector<juce::Path> contours;
        for (juce::Path::Iterator i (path); i.next();)
        {
            if (i.elementType == juce::Path::Iterator::startNewSubPath || contours.empty())
                contours.emplace_back();
            auto& c = contours.back();
            switch (i.elementType)
            {
                case juce::Path::Iterator::startNewSubPath: c.startNewSubPath (i.x1, i.y1); break;
                case juce::Path::Iterator::lineTo: c.lineTo (i.x1, i.y1); break;
                case juce::Path::Iterator::quadraticTo: c.quadraticTo (i.x1, i.y1, i.x2, i.y2); break;
                case juce::Path::Iterator::cubicTo: c.cubicTo (i.x1, i.y1, i.x2, i.y2, i.x3, i.y3); break;
                case juce::Path::Iterator::closePath: c.closeSubPath(); break;
                default: break;
            }
        }
        // A glyph with a single contour has no mark to separate.
        if (contours.size() < 2)
            return path;

        bool moved = false;
        // A contour counts as a mark over another only when its bottom is at or above the other's
        // top and the two overlap sideways; contours that merely touch at an edge are ignored.
        for (auto& mark : contours)
        {
            const auto m = mark.getBounds();
            float lift = 0.0f;
            for (const auto& other : contours)
            {
                const auto o = other.getBounds();
                if (&other == &mark || m.getBottom() > o.getY() || m.getRight() <= o.getX() || o.getRight() <= m.getX())
                    continue;
                // The row boundary one row above the row the lower part starts in.
                const float clearAbove = (std::floor (o.getY() * fontHeight + 0.01f) - 1.0f) / fontHeight;
                // The largest lift over all lower parts wins; a mark that already stands clear
                // gives a negative value and is never moved down.
                lift = juce::jmax (lift, m.getBottom() - clearAbove);
            }
            if (lift > 0.0f)
            {
                mark.applyTransform (juce::AffineTransform::translation (0.0f, -lift));
                moved = true;
            }
        }
        // When nothing moved, the original path is returned untouched.
        if (! moved)
            return path;
        juce::Path out;
        // The rebuilt path keeps the winding rule, because overlapping contours such as the hole
        // of an "o" depend on it to fill correctly.
        out.setUsingNonZeroWinding (path.isUsingNonZeroWinding());
        for (const auto& c : contours)
            out.addPath (c);
        return out;
    }

private:
    juce::Typeface::Ptr inner;
};

// Placeholder names beginning with '<' go to the framework's default typeface; any other family is
// created as a system typeface at the font's height. A null face is passed back as is, otherwise
// it is wrapped.
juce::Typeface::Ptr mappedTypeface (const juce::Font& font)
{
    const auto [family, style] = VyrLookAndFeel::resolveFace (font);
    juce::Typeface::Ptr face = family.startsWithChar ('<')
                                   ? juce::Font::getDefaultTypefaceForFont (font)
                                   : juce::Typeface::createSystemTypefaceFor (juce::Font (family, style, font.getHeight()));
    if (face == nullptr)
        return face;
    return new DotKeepingTypeface (face);
}
}

// The default look-and-feel answers for every font in the process, so this is how fonts outside
// the editor's own components get mapped too.
juce::Typeface::Ptr VyrLookAndFeel::FontMapper::getTypefaceForFont (const juce::Font& font)
{
    return mappedTypeface (font);
}

// A default-constructed SharedResourcePointer attaches to the one shared instance, creating it
// when no holder exists yet.
juce::SharedResourcePointer<VyrLookAndFeel> VyrLookAndFeel::get()
{
    return {};
}

// Example with DejaVu Sans installed: "Arial Black" with style "Regular" is not installed and
// carries weight, so the style becomes "Bold" and the family DejaVu Sans; "Bold" is among its
// styles, so ("DejaVu Sans", "Bold") comes back.
std::pair<juce::String, juce::String> VyrLookAndFeel::resolveFace (const juce::Font& font)
{
    auto family = font.getTypefaceName();
    auto style = font.getTypefaceStyle();
    const auto& installed = installedFamilies();

    // The default sans-serif name is swapped for the fallback family only when that family is
    // installed; its style is then checked below like any other.
    if (family == juce::Font::getDefaultSansSerifFontName())
    {
        if (! installed.contains (kFallbackFamily))
            return { family, style };
        family = kFallbackFamily;
    }
    else if (family.startsWithChar ('<'))
        return { family, style }; // serif and monospaced placeholders: the platform decides
    else if (! installed.contains (family))
    {
        // Without the fallback family, a missing family is returned unchanged and the platform's
        // own substitution applies.
        if (! installed.contains (kFallbackFamily))
            return { family, style };
        if (carriesWeight (family, style))
            style = font.isItalic() ? "Bold Oblique" : "Bold";
        family = kFallbackFamily;
    }

    // A style the family does not offer is rebuilt from the bold and italic flags, first in
    // DejaVu's naming (Book, Oblique), then in the common naming (Regular, Italic). If neither
    // exists the requested style is kept. Example: DejaVu Sans asked for "Italic" becomes
    // "Oblique".
    const auto styles = juce::Font::findAllTypefaceStyles (family);
    if (! styles.contains (style))
    {
        const bool bold = font.isBold() || carriesWeight ({}, style);
        const bool italic = font.isItalic() || style.containsIgnoreCase ("Italic") || style.containsIgnoreCase ("Oblique");
        juce::String wanted = bold ? (italic ? "Bold Oblique" : "Bold") : (italic ? "Oblique" : "Book");
        if (! styles.contains (wanted))
            wanted = bold ? (italic ? "Bold Italic" : "Bold") : (italic ? "Italic" : "Regular");
        if (styles.contains (wanted))
            style = wanted;
    }
    return { family, style };
}

// Components that use this look-and-feel directly resolve fonts the same way as the default
// mapper.
juce::Typeface::Ptr VyrLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    return mappedTypeface (font);
}

// Example: a 20 px button gives 9 pt; from about 24.4 px upwards the cap of 11 applies.
float VyrLookAndFeel::textButtonFontHeight (int buttonHeight) noexcept
{
    return juce::jmin (0.45f * (float) buttonHeight, 11.0f);
}

namespace
{
// Marker stored in the combo box's own property set; its presence alone switches on the compact
// layout.
const juce::Identifier kCompactComboBox ("vyrCompactComboBox");
bool isCompact (const juce::ComboBox& box) { return box.getProperties().contains (kCompactComboBox); }
constexpr int kCompactArrowWidth = 14;
}

void VyrLookAndFeel::markCompactComboBox (juce::ComboBox& box)
{
    box.getProperties().set (kCompactComboBox, true);
    // Asks the box to lay out its label again now, so the compact position and font apply at once
    // rather than on the next change.
    box.lookAndFeelChanged();
}

juce::Font VyrLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // Example: a 26 px box gives 11.7, capped to 11; a 20 px box gives 9.
    if (isCompact (box))
        return juce::Font (juce::jmin (11.0f, (float) box.getHeight() * 0.45f));
    return LookAndFeel_V4::getComboBoxFont (box);
}

void VyrLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    if (! isCompact (box))
    {
        LookAndFeel_V4::positionComboBoxText (box, label);
        return;
    }
    // The label spans from the left edge to the slim arrow zone, one pixel in at top and bottom;
    // sizes are clamped at zero for tiny boxes.
    label.setBounds (0, 1, juce::jmax (box.getWidth() - kCompactArrowWidth, 0), juce::jmax (box.getHeight() - 2, 0));
    label.setBorderSize ({ 1, 3, 1, 1 });
    // Text may shrink to 80 % of its width before it is cut short, which is what lets long names
    // fit narrow boxes.
    label.setMinimumHorizontalScale (0.8f);
    label.setFont (getComboBoxFont (box));
}

void VyrLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                                   int buttonH, juce::ComboBox& box)
{
    if (! isCompact (box))
    {
        LookAndFeel_V4::drawComboBox (g, width, height, isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
        return;
    }
    // The background and outline are drawn here instead of the stock frame; the outline is inset
    // half a pixel so its one-pixel stroke lands on whole pixels.
    const auto r = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (r, 4.0f);
    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (r.reduced (0.5f), 4.0f, 1.0f);
    // The stock arrow, in the slim zone at the right.
    const auto zone = juce::Rectangle<float> ((float) (width - kCompactArrowWidth), 0.0f, (float) kCompactArrowWidth - 4.0f, (float) height);
    juce::Path arrow;
    arrow.startNewSubPath (zone.getX() + 1.0f, zone.getCentreY() - 2.0f);
    arrow.lineTo (zone.getCentreX(), zone.getCentreY() + 2.0f);
    arrow.lineTo (zone.getRight() - 1.0f, zone.getCentreY() - 2.0f);
    // A disabled box keeps its arrow faintly visible at 0.2 alpha.
    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (1.5f));
}

juce::Font VyrLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return juce::Font (textButtonFontHeight (buttonHeight), juce::Font::plain);
}

// The accent is first toned down to a mid colour with saturation and brightness capped at 0.7,
// then turned into near-white text of the same hue with saturation at most 0.2 and brightness
// 0.92. Example: an accent with s = 1 and b = 1 gives mid s = 0.7, b = 0.7, then text saturation
// min(0.196, 0.2) = 0.196. The result is always opaque.
juce::Colour VyrLookAndFeel::litTextColour (juce::Colour accent)
{
    float h, s, b;
    vyrToHsb (accent, h, s, b);
    const auto mid = juce::Colour::fromHSV (h, juce::jmin (0.9f * s, 0.7f), juce::jmin (0.82f * b, 0.7f), accent.getFloatAlpha());
    float mh, ms, mb;
    vyrToHsb (mid, mh, ms, mb);
    return juce::Colour::fromHSV (mh, juce::jmin (0.28f * ms, 0.2f), 0.92f, 1.0f);
}

bool VyrLookAndFeel::paintsNothing (const juce::Button& b) const
{
    // A button is skipped entirely, background and text, when its ID marks it as a ghost or its
    // button colour is nearly transparent (alpha below 12 of 255).
    return b.getComponentID() == "vyr-ghost" || b.findColour (juce::TextButton::buttonColourId).getAlpha() < 12;
}

juce::Colour VyrLookAndFeel::accentOf (const juce::Button& b, juce::Colour fallback) const
{
    const auto on = b.findColour (juce::TextButton::buttonOnColourId);
    // An on-colour with alpha below 8 counts as unset and the fallback is used.
    return on.getAlpha() >= 8 ? on : fallback;
}

void VyrLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                           bool highlighted, bool)
{
    if (paintsNothing (button))
        return;

    const bool lit = button.getToggleState();
    const auto accent = accentOf (button, backgroundColour);
    // A hovered button that is not lit grows by 0.4 px on each side (inset 0.1 instead of 0.5) as
    // its hover cue; a lit one does not change.
    const float inset = (highlighted && ! lit) ? 0.1f : 0.5f;
    const auto local = button.getLocalBounds().toFloat();
    // Width and height are clamped at zero so very small buttons never produce a negative
    // rectangle.
    const juce::Rectangle<float> r (local.getX() + inset, local.getY() + inset,
                                    juce::jmax (local.getWidth() - 2.0f * inset, 0.0f),
                                    juce::jmax (local.getHeight() - 2.0f * inset, 0.0f));
    const bool pill = isPillText (button);
    const auto& id = button.getComponentID();
    const float x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();

    // The power switch is a capsule with a half-height radius, a highlight strip along its top,
    // and a brighter rim when lit; like the metal and tab styles it ignores theme and accent.
    if (id == "tc-power")
    {
        const float radius = h * 0.5f;
        g.setGradientFill (juce::ColourGradient (juce::Colour (lit ? 0xfffbbf24 : 0xff5a5d62), x, y,
                                                 juce::Colour (lit ? 0xffd97706 : 0xff3a3d42), x, r.getBottom(), false));
        g.fillRoundedRectangle (r, radius);
        g.setColour (juce::Colour (lit ? 0xff92400e : 0xff2a2d32));
        g.drawRoundedRectangle (r, radius, 1.0f);
        g.setColour (white (lit ? 0x61 : 0x29));
        g.fillRect (x + 3.0f, y + 1.2f, juce::jmax (w - 6.0f, 0.0f), 1.2f);
        if (lit)
        {
            g.setColour (vyrTowardsWhite (juce::Colour (0xfffbbf24), 0.42f).withAlpha ((juce::uint8) 0xc7));
            g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f),
                                    juce::jmax (radius - 0.5f, 0.4f), 1.05f);
        }
        return;
    }

    // Metal and tab buttons share one shape: a shadow one pixel below, a vertical gradient, a
    // light line at the top and a dark line near the bottom; tabs use darker unlit tones, and when
    // lit both get an outer ring.
    if (id == "tc-metal" || id == "tc-tab")
    {
        const bool tab = id == "tc-tab";
        g.setColour (black (0x47));
        g.fillRoundedRectangle (r.translated (0.0f, 1.0f), 4.0f);
        const juce::uint32 top = lit ? 0xff2cc8c8 : (tab ? 0xff8a9096 : 0xffc4c9cf);
        const juce::uint32 bottom = lit ? 0xff1fa9a9 : (tab ? 0xff6a7079 : 0xff9aa0a6);
        g.setGradientFill (juce::ColourGradient (juce::Colour (top), x, y, juce::Colour (bottom), x, r.getBottom(), false));
        g.fillRoundedRectangle (r, 4.0f);
        g.setColour (juce::Colour (tab ? 0xff3a3d42 : 0xff4a4d52));
        g.drawRoundedRectangle (r, 4.0f, 1.0f);
        g.setColour (white (lit ? 0x66 : 0x80));
        g.fillRect (x + 1.0f, y + 1.0f, juce::jmax (w - 2.0f, 0.0f), 1.0f);
        g.setColour (black (0x47));
        g.fillRect (x + 1.0f, y + h - 1.6f, juce::jmax (w - 2.0f, 0.0f), 1.0f);
        if (lit)
        {
            g.setColour (juce::Colour (0x992cc8c8));
            g.drawRoundedRectangle (r.expanded (0.5f), 4.0f, 1.2f);
        }
        return;
    }

    // Every other button is an enamel button in the clamped theme; the HUD theme adds a thin
    // outline that is brighter while hovered.
    const int theme = vyrClampTheme (themeId);
    vyrDrawEnamelButton (g, r, lit, accent, vyrTheme (theme).light, pill);
    if (theme == VyrThemeId::hud)
    {
        g.setColour (juce::Colour (highlighted ? 0x7300f0ff : 0x2e00f0ff));
        g.drawRoundedRectangle (r, vyrEnamelRadius (h, pill), 0.7f);
    }
}

// Branches in the same order as drawButtonBackground, so each style's text matches its face; the
// power and pill styles draw an icon instead of the button text.
void VyrLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    if (paintsNothing (button))
        return;

    const bool lit = button.getToggleState();
    // The fallback accent here differs from the background's, which falls back to the colour the
    // framework passes in.
    const auto accent = accentOf (button, juce::Colour (0xff5b7a88));
    const auto litText = litTextColour (accent);
    const auto& id = button.getComponentID();
    const auto local = button.getLocalBounds();
    const bool light = vyrTheme (themeId).light;

    if (id == "tc-power")
    {
        vyrLucide::drawPowerOnOff (g, local.toFloat(), lit, lit ? litText : juce::Colour (0xff9a9da2));
        return;
    }

    if (id == "tc-metal" || id == "tc-tab")
    {
        g.setColour (lit ? litText : juce::Colour (id == "tc-tab" ? 0xff1a1c1f : 0xff2a2d32));
        g.setFont (getTextButtonFont (button, button.getHeight()));
        g.drawFittedText (button.getButtonText(), local, juce::Justification::centred, 1, 1.0f);
        return;
    }

    if (isPillText (button))
    {
        const auto off = juce::Colour (light ? 0xff2f4639 : vyrColours::inkLight);
        vyrLucide::drawPowerOnOff (g, local.toFloat(), lit, lit ? litText : off);
        return;
    }

    // A lit button whose accent looks bright uses the button's textColourOnId, a darker accent
    // gets litTextColour. Example: accent (1, 1, 1) gives perceived 1.0 and the on-colour; accent
    // (0, 0.5, 1) gives sqrt(0.1728 + 0.068) = 0.49 and the tinted text.
    juce::Colour colour;
    if (lit)
    {
        const float R = accent.getFloatRed(), G = accent.getFloatGreen(), B = accent.getFloatBlue();
        const float perceived = std::sqrt (0.241f * R * R + 0.691f * G * G + 0.068f * B * B);
        colour = perceived > 0.78f ? button.findColour (juce::TextButton::textColourOnId) : litText;
    }
    else
        colour = light ? juce::Colour (vyrColours::inkDark) : vyrInk (themeId);

    g.setColour (colour);
    g.setFont (getTextButtonFont (button, button.getHeight()));
    // Text is inset 4 px at the sides and 1 px at top and bottom, on one line, with a minimum
    // horizontal scale of 1, so it is never squeezed.
    const juce::Rectangle<int> box (4, 1, juce::jmax (button.getWidth() - 8, 0), juce::jmax (button.getHeight() - 2, 0));
    g.drawFittedText (button.getButtonText(), box, juce::Justification::centred, 1, 1.0f);
}

// Three diagonal strokes at 3.5, 7.5 and 11.5 px from the corner, each more opaque than the one
// nearer the corner.
void VyrLookAndFeel::drawCornerResizer (juce::Graphics& g, int width, int height, bool, bool)
{
    const float w = (float) width, h = (float) height;
    const std::pair<float, juce::uint8> strokes[] = { { 3.5f, 0x29 }, { 7.5f, 0x4c }, { 11.5f, 0x70 } };
    for (const auto& [d, alpha] : strokes)
    {
        g.setColour (white (alpha));
        g.drawLine (w - d, h - 1.0f, w - 1.0f, h - d, 1.35f);
    }
}
