// The window program's command line: --help, --version and the zoom.
#pragma once

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

namespace raumsonde {

// The zoom's range: the designed size up to four times it.
constexpr double kMinZoom = 1.0;
constexpr double kMaxZoom = 4.0;

// Reads a zoom factor: digits with an optional fraction after "." or ","
// ("2", "1.5", "1,5"), from kMinZoom to kMaxZoom inclusive; surrounding
// blanks are ignored. Anything else (signs, exponents, "nan", an empty
// text, values out of range) gives nothing.
std::optional<double> ParseZoom(const QString& text);

// The zoom the window opens with, and why it is not the one asked for.
struct ZoomChoice {
    // A whole factor: only then does every picture pixel become the same
    // square of screen pixels, so that one-pixel lines and letters look even.
    int Zoom = 1;
    // German notes for stderr, one a line; empty when the window opens as
    // asked and fits the screen whole.
    QString Note;
};

// ChooseZoom — the largest whole factor up to `requested` (1 when none was
// asked for) at which the designed window (the info page and its margin,
// 1016 × 721 px) still fits a maximised window on a screen whose free area
// (without the desktop's panels) is `available`, in the screen's own
// unscaled pixels; `titleBar` px of it go to the window's title bar. Never
// below kMinZoom: on a screen too small even for that, the window opens as
// designed, and the note says what is cut off.
ZoomChoice ChooseZoom(double requested, QSizeF available, double titleBar = 40);

struct WindowCommandLine {
    enum class Action { Run, Help, Version, Fail };
    Action What = Action::Run;
    // The zoom asked for; none: the designed size, or what the desktop's own
    // scaling gives.
    std::optional<double> Zoom;
    // Help: the help text; Fail: the German message for stderr.
    QString Text;
    // A setting left aside, with the German note that says so (Run only).
    QString Note;
};

// Decides what the window program does with its arguments (the program
// name first) and the value of RAUMSONDE_ZOOM (empty when unset). --zoom
// wins over the environment, whose value is then not looked at. A bad
// --zoom is an error: someone typed it. A bad RAUMSONDE_ZOOM is left aside
// with a note: it was set once in a profile and applies to every start,
// also from the desktop's menu, where no terminal would show an error. Qt's
// own words in the help and in some messages are German only when an
// application object with the German Qt texts exists.
WindowCommandLine ParseWindowCommandLine(const QStringList& arguments, const QString& zoomEnvironment);

}  // namespace raumsonde
