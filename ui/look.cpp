/*
 * Sets up the application's light look. ApplyLook installs the Fusion style when the factory can
 * make it, then the slate palette and an 11 px regular default font. WindowFonts builds its six
 * fonts through the same FontOf helper, so they all share one face and are sized in pixels.
 * SetBlackText and SetFlatBorder then adjust single widgets on top of that look.
 */
#include "look.h"

#include <QApplication>
#include <QLineEdit>
#include <QStyleFactory>

namespace raumsonde {

namespace {

// Condensed: the designed label and button widths were made for a narrow
// face; the regular width would clip the preset names and captions.
constexpr char kFace[] = "DejaVu Sans Condensed";

QFont FontOf(int pixelHeight, bool bold) {
    QFont font(QString::fromLatin1(kFace));
    // Pixel size rather than point size keeps the text matched to the window's pixel layout,
    // whatever the screen's dots per inch.
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    // When the named face is not installed, the hint lets Qt fall back to some sans-serif face.
    font.setStyleHint(QFont::SansSerif);
    return font;
}

}  // namespace

QPalette LightSlatePalette() {
    const QColor panel(0xD6, 0xDD, 0xE5);
    const QColor button(0xE6, 0xEB, 0xF0);
    const QColor text(0x1C, 0x25, 0x30);
    const QColor disabledText(0x86, 0x91, 0x9E);
    QPalette p;
    // All three groups are set, so an unfocused window looks like the focused one; only disabled
    // text and fields differ.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = g == QPalette::Disabled;
        p.setColor(g, QPalette::Window, panel);
        p.setColor(g, QPalette::WindowText, disabled ? disabledText : text);
        // A disabled field takes the panel colour instead of white, so it blends into the window.
        p.setColor(g, QPalette::Base, disabled ? panel : QColor(Qt::white));
        p.setColor(g, QPalette::AlternateBase, QColor(0xEE, 0xF2, 0xF6));
        p.setColor(g, QPalette::ToolTipBase, QColor(0xFF, 0xFF, 0xEE));
        p.setColor(g, QPalette::ToolTipText, text);
        p.setColor(g, QPalette::PlaceholderText, disabledText);
        p.setColor(g, QPalette::Text, disabled ? disabledText : text);
        p.setColor(g, QPalette::Button, button);
        p.setColor(g, QPalette::ButtonText, disabled ? disabledText : text);
        p.setColor(g, QPalette::BrightText, Qt::white);
        p.setColor(g, QPalette::Light, Qt::white);
        p.setColor(g, QPalette::Midlight, QColor(0xEE, 0xF1, 0xF5));
        p.setColor(g, QPalette::Mid, QColor(0xA8, 0xB3, 0xC0));
        p.setColor(g, QPalette::Dark, QColor(0x7C, 0x89, 0x98));
        p.setColor(g, QPalette::Shadow, QColor(0x48, 0x53, 0x60));
        p.setColor(g, QPalette::Highlight, QColor(0x4A, 0x6B, 0x8C));
        p.setColor(g, QPalette::HighlightedText, Qt::white);
        p.setColor(g, QPalette::Link, QColor(0x2F, 0x5D, 0x8A));
        p.setColor(g, QPalette::LinkVisited, QColor(0x5A, 0x4A, 0x8C));
    }
    return p;
}

void ApplyLook(QApplication& app) {
    // When Fusion cannot be created, the platform's default style stays, but the palette and font
    // below still apply.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
    app.setPalette(LightSlatePalette());
    app.setFont(FontOf(11, false));
}

Fonts WindowFonts() {
    return {FontOf(11, false), FontOf(13, true), FontOf(13, true),
            FontOf(13, true),  FontOf(13, false), FontOf(11, false)};
}

void SetBlackText(QWidget* w) {
    QPalette p = w->palette();
    // The Disabled group is left alone, so a disabled widget still shows the palette's grey text.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::WindowText, Qt::black);
        p.setColor(g, QPalette::Text, Qt::black);
    }
    w->setPalette(p);
}

void SetFlatBorder(QLineEdit* edit) {
    // The frame is turned off and the style sheet draws a one-pixel border instead.
    edit->setFrame(false);
    edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #7c8998; background: white; }"));
}

}  // namespace raumsonde
