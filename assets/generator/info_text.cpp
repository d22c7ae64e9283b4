/*
 * Holds the German wording of the info page and builds its displayed formulas. The title and each
 * paragraph pass through Typeset, which drops the hyphenation markers of short words and maps the
 * remaining markers to Unicode characters. Symbols inside the prose come from Symbol as inline
 * serif HTML. MakeInfoFormulas assembles the formulas from the typesetter's box factories, with
 * spacing in ems of the given MathStyle. Their printed values also go through Typeset, so
 * thousands separators match the prose.
 */
#include "info_text.h"

#include <QChar>

#include <utility>
#include <vector>

namespace raumsonde::generator {

namespace {

// Markers in the wording below, so that it stays readable as source:
//   |  a hyphenation point (soft hyphen), for the long German compounds
//      that would otherwise tear gaps into justified lines;
//   ~  a no-break space, between a number and its unit;
//   ^  a narrow no-break space, the thousands separator.
// Words of fewer than MinimumHyphenatedLetters letters are never broken,
// whatever their markers say: "Er-de" at a line end reads badly.
constexpr int MinimumHyphenatedLetters = 8;

// Scans runs of letters and '|' markers, counting only the letters. "Er|de" has 4 letters and
// loses its marker; "Ge|schwin|dig|keit" has 15 and keeps its markers. After removal, end is
// pulled back by the number of characters deleted, so the scan resumes right after the shortened
// run.
QString Typeset(QString text) {
    for (qsizetype start = 0; start < text.size();) {
        // Digits, spaces, '~', '^' and HTML punctuation just advance the scan. Letters inside tags
        // form runs too, but these hold no markers and come out unchanged.
        if (!text.at(start).isLetter()) {
            ++start;
            continue;
        }
        qsizetype end = start, letters = 0;
        for (; end < text.size() && (text.at(end).isLetter() || text.at(end) == QLatin1Char('|')); ++end)
            letters += text.at(end).isLetter();
        if (letters < MinimumHyphenatedLetters) {
            const qsizetype before = text.size();
            text.replace(start, end - start, text.mid(start, end - start).remove(QLatin1Char('|')));
            end -= before - text.size();
        }
        start = end;
    }
    text.replace(QLatin1Char('|'), QChar(0x00AD));
    text.replace(QLatin1Char('~'), QChar(0x00A0));
    text.replace(QLatin1Char('^'), ThousandsSeparator);
    return text;
}

// A symbol in the running text: italic serif letter, upright subscript.
QString Symbol(const QString& letter, const QString& subscript = QString()) {
    // The family is named in the inline style, so symbols are set in DejaVu Serif whatever the
    // body font. Only the letter is italic; the subscript stays upright, and no sub element is
    // written when it is empty.
    QString html = QStringLiteral("<span style=\"font-family:'DejaVu Serif'; font-style:italic;\">") +
                   letter + QStringLiteral("</span>");
    if (!subscript.isEmpty())
        html += QStringLiteral("<sub style=\"font-family:'DejaVu Serif';\">") + subscript +
                QStringLiteral("</sub>");
    return html;
}

// The no-break markers on both sides of "=" and before the unit keep the whole expression on one
// line once typeset.
QString HeightAfterBurnout() { return Symbol(QStringLiteral("h")) + QStringLiteral("~=~1000~km"); }

}  // namespace

QString InfoTitleHtml() {
    return Typeset(QStringLiteral("Mit der <i>„Raumsonde“</i> zum Pluto und weiter"));
}

QString InfoMissionHtml() {
    return Typeset(QStringLiteral(
        "Am 19.1.2006 star|te|te die Raum|son|de zum Rand des Son|nen|sys|tems. Nach Brenn|schluss der letz|ten von vier Ra|ke|ten|stu|fen hat|te "
        "sie eine Ge|schwin|dig|keit von 16,26~km/s, die höchs|te bis da|hin er|reich|te "
        "Start|ge|schwin|dig|keit. Mög|lich mach|ten das die vier|te Stu|fe und die ge|rin|ge "
        "Mas|se der Son|de. Das hät|te schon ge|reicht, um die Plu|to|bahn "
        "di|rekt zu er|rei|chen. Ein Swing-by am Ju|pi|ter (En|de Fe|bru|ar 2007) "
        "er|höh|te sie um fast 4~km/s und ver|kürz|te die Rei|se er|heb|lich. Am "
        "14.7.2015 pas|sier|te die Son|de den Zwerg|pla|ne|ten Plu|to; seit|dem fliegt sie "
        "wei|ter in den Raum jen|seits der Pla|ne|ten."));
}

// The compound is split across two adjacent literals, which the compiler joins into one string, so
// Typeset still sees the whole word.
QString InfoProgramHtml() {
    return Typeset(QStringLiteral(
        "Das Pro|gramm si|mu|liert meh|re|re Flug|bah|nen in Rich|tung Plu|to|bahn, dar|un|ter "
        "ei|ne Hohmann-Trans|fer|bahn: Sie braucht deut|lich we|ni|ger Start|ge|schwin|dig|keit "
        "(Ener|gie), er|gibt aber ei|ne ex|trem lan|ge Rei|se|zeit. Die Start|ge|schwin|dig|"
        "kei|ten für die Hohmann-Bahn und für das Ver|las|sen des Son|nen|sys|tems fol|gen aus "
        "die|sen Über|le|gun|gen:"));
}

// The Symbol spans are joined before Typeset runs, so their HTML is scanned as well. It holds no
// markers and passes through unchanged.
QString InfoEarthEscapeHtml() {
    return Typeset(QStringLiteral("Ge|schwin|dig|keit nach Brenn|schluss der vier|ten Stu|fe, mit der "
                                  "die Son|de in der Hö|he ") +
                   HeightAfterBurnout() +
                   QStringLiteral(" dem Schwe|re|feld der Er|de ent|kommt (") + Symbol("G") +
                   QStringLiteral(" Gra|vi|ta|ti|ons|kon|stan|te, ") + Symbol("M", "Erde") +
                   QStringLiteral(" Erd|mas|se, ") + Symbol("R", "Erde") +
                   QStringLiteral(" Erd|ra|di|us):"));
}

// The subscripts EB, PB and Sonne are the ones MakeInfoFormulas uses, so prose and formulas name
// the same quantities.
QString InfoHohmannHtml() {
    return Typeset(QStringLiteral("Hohmann-Trans|fer von der Erd|bahn (Ra|di|us ") + Symbol("r", "EB") +
                   QStringLiteral(") zur Plu|to|bahn (Ra|di|us ") + Symbol("r", "PB") +
                   QStringLiteral("), ") + Symbol("M", "Sonne") +
                   QStringLiteral(" Mas|se der Son|ne:"));
}

QString InfoSunEscapeHtml() {
    return Typeset(QStringLiteral(
        "Ge|schwin|dig|keit, mit der ein Kör|per von der Erd|bahn aus oh|ne die "
        "Erd|an|zie|hung das Son|nen|sys|tem ver|lässt:"));
}

QString InfoEarthOrbitHtml() {
    return Typeset(QStringLiteral("Bahn|ge|schwin|dig|keit der Er|de (") + Symbol("T", "Umlauf") +
                   QStringLiteral(" Um|lauf|zeit):"));
}

QString InfoHohmannStartHtml() {
    return Typeset(QStringLiteral("Dar|aus folgt die Start|ge|schwin|dig|keit von der Er|de für den "
                                  "Hohmann-Trans|fer (Hö|he nach Brenn|schluss ") +
                   HeightAfterBurnout() + QStringLiteral("):"));
}

QString InfoEscapeStartHtml() {
    return Typeset(QStringLiteral("Die Flucht|ge|schwin|dig|keit (engl. <i>escape velocity</i>) von "
                                  "der Er|de aus dem Son|nen|sys|tem, eben|falls bei ") +
                   HeightAfterBurnout() + QStringLiteral(":"));
}

QString InfoRealStartHtml() {
    return Typeset(QStringLiteral("Die tat|säch|li|che Start|ge|schwin|dig|keit be|trug:"));
}

QString InfoRealStartOutcomeHtml() {
    return Typeset(QStringLiteral("Dank des Swing-by am Ju|pi|ter führ|te sie zu ei|ner "
                                  "ver|gleichs|wei|se kur|zen Rei|se|zeit bis zur Plu|to|bahn von "
                                  "et|wa 9,5~Jah|ren."));
}

QString InfoRemarkHtml() {
    return Typeset(QStringLiteral(
        "<u>Be|mer|kung:</u> Die Bah|nen wer|den in zwei Di|men|sio|nen be|rech|net, die Bahn|ebe|nen von "
        "Er|de, Ju|pi|ter und Plu|to sind aber leicht ge|gen|ein|an|der ge|neigt. Trotz|dem "
        "stim|men die Er|geb|nis|se der Si|mu|la|ti|on gut mit der "
        "Wirk|lich|keit über|ein."));
}

// Every space is a multiple of em, the upright face's pixel size, so the formulas scale with the
// style. At 16 px a relation gets 4.48 px on each side, a binary operator 4 px and the
// multiplication dot 1.28 px.
InfoFormulas MakeInfoFormulas(const MathStyle& style) {
    const qreal em = style.upright.pixelSize();
    const auto variable = [&](const QString& letter) { return Text(letter, style.italic); };
    const auto upright = [&](const QString& text) { return Text(text, style.upright); };
    // The letter is italic and the index uses the upright script face. Passing super stacks a
    // subscript and a superscript on one base, both starting at the same x.
    const auto indexed = [&](const QString& letter, const QString& index, Formula super = nullptr) {
        return Scripts(style, variable(letter), Text(index, style.script), std::move(super));
    };
    const auto squared = [&](Formula base) {
        return Scripts(style, std::move(base), nullptr, Text(QStringLiteral("2"), style.script));
    };
    // Relations and binary operators get the wider spaces of printed
    // mathematics; the multiplication dot a narrower one.
    const auto relation = [&](const QString& symbol) {
        return Row({Space(0.28 * em), upright(symbol), Space(0.28 * em)});
    };
    const auto binary = [&](const QString& symbol) {
        return Row({Space(0.25 * em), upright(symbol), Space(0.25 * em)});
    };
    const auto times = [&] { return Row({Space(0.08 * em), upright(QStringLiteral("·")), Space(0.08 * em)}); };
    // The value goes through Typeset, so its '^' becomes the thousands separator. A 0.2 em space
    // separates the number from the unit.
    const auto result = [&](const QString& value) {
        return Row({relation(QStringLiteral("=")), upright(Typeset(value)), Space(0.2 * em),
                    upright(QStringLiteral("m/s"))});
    };
    // The product 2·G·M with the body's name as M's subscript, used in three formulas.
    const auto twoGM = [&](const QString& body) {
        return Row({upright(QStringLiteral("2")), times(), variable(QStringLiteral("G")), times(),
                    indexed(QStringLiteral("M"), body)});
    };
    // U+2212, the typographic minus sign, not the ASCII hyphen.
    const QString minus = QStringLiteral("\u2212");
    // Each call builds a new box, so every occurrence in a formula is its own subtree.
    const auto rEB = [&] { return indexed(QStringLiteral("r"), QStringLiteral("EB")); };
    const auto vEB = [&] { return indexed(QStringLiteral("v"), QStringLiteral("EB")); };

    InfoFormulas f;
    f.earthEscape = Row({
        indexed(QStringLiteral("v"), QStringLiteral("∞Erde")), relation(QStringLiteral("=")),
        SquareRoot(style, Fraction(style, twoGM(QStringLiteral("Erde")),
                                   Row({indexed(QStringLiteral("R"), QStringLiteral("Erde")),
                                        binary(QStringLiteral("+")), variable(QStringLiteral("h"))}))),
        result(QStringLiteral("10^394"))});

    // A root over 2·G·M times a parenthesised difference of two fractions. The parentheses grow to
    // the fractions' height.
    f.hohmann = Row({
        indexed(QStringLiteral("v"), QStringLiteral("HT")), relation(QStringLiteral("=")),
        SquareRoot(style,
                   Row({twoGM(QStringLiteral("Sonne")), times(),
                        Parenthesised(style,
                                      Row({Fraction(style, upright(QStringLiteral("1")), rEB()),
                                           binary(minus),
                                           Fraction(style, upright(QStringLiteral("1")),
                                                    Row({rEB(), binary(QStringLiteral("+")),
                                                         indexed(QStringLiteral("r"),
                                                                 QStringLiteral("PB"))}))}))})),
        result(QStringLiteral("41^501"))});

    f.sunEscape = Row({indexed(QStringLiteral("v"), QStringLiteral("∞Sonne")),
                       relation(QStringLiteral("=")),
                       SquareRoot(style, Fraction(style, twoGM(QStringLiteral("Sonne")), rEB())),
                       result(QStringLiteral("42^122"))});

    // Unlike the three formulas above, it has no root, only a fraction over the orbital period.
    f.earthOrbit = Row({vEB(), relation(QStringLiteral("=")),
                        Fraction(style,
                                 Row({upright(QStringLiteral("2π")), times(), rEB()}),
                                 indexed(QStringLiteral("T"), QStringLiteral("Umlauf"))),
                        result(QStringLiteral("29^785"))});

    // Both launch formulas share this shape. They differ only in the subscript of the first speed
    // inside the parentheses and in the printed value: HT for hohmannStart, ∞Sonne for
    // escapeStart.
    const auto launch = [&](const QString& escapeIndex, const QString& value) {
        return Row({indexed(QStringLiteral("v"), QStringLiteral("Start")), relation(QStringLiteral("=")),
                    SquareRoot(style,
                               Row({indexed(QStringLiteral("v"), QStringLiteral("∞Erde"),
                                            Text(QStringLiteral("2"), style.script)),
                                    binary(QStringLiteral("+")),
                                    squared(Parenthesised(
                                        style, Row({indexed(QStringLiteral("v"), escapeIndex),
                                                    binary(minus), vEB()})))})),
                    result(value)});
    };
    f.realStart = Row({indexed(QStringLiteral("v"), QStringLiteral("Start")),
                       result(QStringLiteral("16^260"))});
    f.hohmannStart = launch(QStringLiteral("HT"), QStringLiteral("15^662"));
    f.escapeStart = launch(QStringLiteral("∞Sonne"), QStringLiteral("16^132"));
    return f;
}

}  // namespace raumsonde::generator
