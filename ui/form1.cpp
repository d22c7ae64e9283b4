#include "form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <limits>

#include "calendar.h"
#include "chart_image.h"
#include "chart_pictures.h"
#include "constants.h"
#include "controls.h"
#include "decimal_separator.h"
#include "error_box.h"
#include "error_text.h"
#include "errors.h"
#include "look.h"
#include "pictures.h"

namespace raumsonde {

namespace {

// The screen is refreshed at most this often while a run draws.
constexpr qint64 kRefreshIntervalMs = 16;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QFont& font, QRect geometry,
                  bool wrap = false) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Labels size themselves to their text, from their designed corner.
    label->move(geometry.topLeft());
    if (wrap)
        label->setFixedWidth(geometry.width());
    label->adjustSize();
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QFont& font, QRect geometry) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(font);
    button->setGeometry(geometry);
    // Enter presses the focused button, as Space does.
    button->setAutoDefault(true);
    return button;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QFont& font, QRect geometry, bool readOnly,
                    bool flat = false) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFont(font);
    edit->setGeometry(geometry);
    edit->setReadOnly(readOnly);
    if (flat) SetFlatBorder(edit);
    // Keep the digits readable in the narrow fields: less inner margin.
    edit->setTextMargins(0, 0, 0, 0);
    return edit;
}

QRadioButton* MakeRadio(QWidget* parent, const char* name, const QString& text, const QFont& font, QRect geometry) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(QString::fromLatin1(name));
    radio->setFont(font);
    radio->setGeometry(geometry);
    return radio;
}

template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

}  // namespace

QString ProgramTitle(const QString& programFileName) {
    const QString base = QFileInfo(programFileName).fileName().section(QLatin1Char('.'), 0, 0);
    if (base.isEmpty()) return base;
    return base.left(1) + base.mid(1).toLower();
}

QString ErrorBoxText(const QString& message) {
    return QString::fromStdString(raumsonde::ErrorBoxText(message.toStdString()));
}

TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      orbitChart_(BuiltInChartPictures().Orbit, BuiltInChartPictures().OrbitLabels),
      velocityChart_(BuiltInChartPictures().Velocity) {
    ReportError = [this](const QString& text) {
        ShowErrorBox(this, ProgramTitle(QCoreApplication::applicationFilePath()), ErrorBoxText(text));
    };
    BuildControls();
    ConnectHandlers();
    FormCreate();
}

TForm1::~TForm1() {
    // The ring lives inside whichever control had the focus; the controls
    // go before the connection would.
    QObject::disconnect(focusFollower_);
}

void TForm1::BuildControls() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Hohmann-Transfer zur Jupiterbahn"));
    setWindowIcon(ProgramIcon());
    const Fonts fonts = WindowFonts();
    setFont(fonts.A);
    Shape1 = Named(new Shape(this, QColor(0x4D, 0x4D, 0x4D)), "Shape1");
    Image1 = Named(new Picture(this, [this] { return ChartImageView(orbitChart_.Picture()); }), "Image1");
    Image1->setGeometry(8, 8, ChartWidth, ChartHeight);
    PaintBox1 = Named(new MarkerLayer(this), "PaintBox1");
    PaintBox1->setGeometry(8, 8, ChartWidth, ChartHeight);

    Panel1 = Named(new Panel(this), "Panel1");
    Panel1->setGeometry(10, 512, 505, 169);
    Panel1->setFont(fonts.B);
    Panel2 = Named(new Panel(this), "Panel2");
    Panel2->setGeometry(521, 512, 249, 169);
    Panel2->setFont(fonts.B);
    Panel3 = Named(new Panel(this), "Panel3");
    Panel3->setGeometry(777, 512, 231, 169);
    Panel3->setFont(fonts.A);
    Button8 = MakeButton(this, "Button8", QStringLiteral("Button8"), fonts.A, {1014, 470, 75, 25});
    Button8->hide();
    panel_v = Named(new Panel(this), "panel_v");
    panel_v->setGeometry(8, 8, ChartWidth, ChartHeight);
    panel_v->setFont(fonts.A);
    panel_v->hide();
    Panel5 = Named(new Panel(this), "Panel5");
    Panel5->setGeometry(8, 8, 1000, 705);
    Panel5->setFont(fonts.A);

    // Launch and run commands.
    Label2 = MakeLabel(Panel1, "Label2", QStringLiteral("Startgeschwindigkeit"), fonts.B, {241, 16, 144, 16});
    Label1 = MakeLabel(Panel1, "Label1", QStringLiteral("m/s"), fonts.B, {311, 48, 26, 16});
    Button5 = MakeButton(Panel1, "Button5", QStringLiteral("Weiter"), fonts.B, {408, 16, 73, 25});
    Button5->hide();
    Edit1 = MakeEdit(Panel1, "Edit1", fonts.B, {240, 40, 65, 24}, false);
    // Any text may be typed or pasted; cutting a long number short would
    // silently change its value.
    Edit1->setMaxLength(std::numeric_limits<int>::max());
    Edit1->setText(QString::fromLatin1(kDefaultLaunch.SpeedText));
    Button1 = MakeButton(Panel1, "Button1", QStringLiteral("START"), fonts.B, {240, 78, 97, 35});
    Button4 = MakeButton(Panel1, "Button4", QStringLiteral("Pause"), fonts.B, {408, 16, 73, 25});
    Button3 = MakeButton(Panel1, "Button3", QStringLiteral("Neu"), fonts.B, {408, 55, 73, 25});
    Button2 = MakeButton(Panel1, "Button2", QStringLiteral("Ende"), fonts.B, {408, 133, 73, 25});
    Button6 = MakeButton(Panel1, "Button6", QStringLiteral("Info"), fonts.B, {408, 94, 73, 25});
    CheckBox1 = Named(new QCheckBox(QStringLiteral("Jupiter wirksam"), Panel1), "CheckBox1");
    CheckBox1->setFont(fonts.C);
    CheckBox1->setGeometry(240, 128, 137, 17);
    CheckBox1->setChecked(kDefaultLaunch.JupiterOn);
    Panel4 = Named(new Panel(Panel1, false), "Panel4");
    Panel4->setGeometry(1, 1, 216, 167);
    Panel4->setFont(fonts.E);

    // The presets, in a white box.
    Shape2 = Named(new Shape(Panel4, Qt::white), "Shape2");
    Shape2->setGeometry(Panel4->rect());
    RadioButton3 = MakeRadio(Panel4, "RadioButton3", QString::fromLatin1(kLaunchPresets[0].Caption), fonts.E,
                             {8, 16, 225, 17});
    RadioButton3->setChecked(true);
    RadioButton4 = MakeRadio(Panel4, "RadioButton4", QString::fromLatin1(kLaunchPresets[1].Caption), fonts.E,
                             {8, 41, 201, 17});
    RadioButton5 = MakeRadio(Panel4, "RadioButton5", QString::fromLatin1(kLaunchPresets[2].Caption), fonts.E,
                             {8, 64, 201, 17});
    RadioButton6 = MakeRadio(Panel4, "RadioButton6", QString::fromLatin1(kLaunchPresets[3].Caption), fonts.E,
                             {8, 89, 185, 17});
    RadioButton7 = MakeRadio(Panel4, "RadioButton7", QString::fromLatin1(kLaunchPresets[4].Caption), fonts.E,
                             {8, 112, 193, 17});

    // Readouts.
    Label4 = MakeLabel(Panel2, "Label4", QStringLiteral("Geschwindigkeit relativ zur Sonne"), fonts.B,
                       {16, 9, 118, 32}, true);
    Label5 = MakeLabel(Panel2, "Label5", QStringLiteral("m/s"), fonts.B, {211, 25, 26, 16});
    Label6 = MakeLabel(Panel2, "Label6", QStringLiteral("Jahre"), fonts.B, {166, 101, 40, 16});
    Label9 = MakeLabel(Panel2, "Label9", QStringLiteral("Entfernung (Sonne)"), fonts.B, {16, 123, 74, 32}, true);
    Label10 = MakeLabel(Panel2, "Label10", QStringLiteral("AU"), fonts.D, {167, 137, 22, 16});
    Label7 = MakeLabel(Panel2, "Label7", QStringLiteral("Dauer"), fonts.B, {16, 97, 43, 16});
    Label11 = MakeLabel(Panel2, "Label11", QStringLiteral("Datum"), fonts.B, {16, 61, 45, 16});
    Edit2 = MakeEdit(Panel2, "Edit2", fonts.B, {140, 19, 65, 22}, true, true);
    Edit3 = MakeEdit(Panel2, "Edit3", fonts.D, {96, 131, 64, 22}, true, true);
    Edit5 = MakeEdit(Panel2, "Edit5", fonts.B, {96, 95, 64, 22}, true, true);
    Edit4 = MakeEdit(Panel2, "Edit4", fonts.B, {96, 59, 30, 24}, true);
    Edit7 = MakeEdit(Panel2, "Edit7", fonts.B, {132, 59, 30, 24}, true);
    Edit8 = MakeEdit(Panel2, "Edit8", fonts.B, {168, 59, 45, 24}, true);
    SetBlackText(Label10);
    SetBlackText(Edit3);

    // Chart choice, simulation speed, credit line.
    Shape3 = Named(new Shape(Panel3, Qt::white), "Shape3");
    Shape3->setGeometry(10, 11, 209, 70);
    Shape4 = Named(new Shape(Panel3, QColor(0xDA, 0xDA, 0xDA)), "Shape4");
    Shape4->setGeometry(96, 149, 135, 20);
    Label8 = MakeLabel(Panel3, "Label8", QStringLiteral("Team Raumsonde 2026"), fonts.F, {104, 152, 119, 13});
    SetBlackText(Label8);
    Label3 = MakeLabel(Panel3, "Label3", QStringLiteral("Simulationsgeschwindigkeit"), fonts.B, {19, 93, 192, 16});
    RadioButton1 = MakeRadio(Panel3, "RadioButton1", QStringLiteral("Bahnkurven"), fonts.C, {18, 24, 185, 17});
    RadioButton1->setChecked(true);
    RadioButton2 =
        MakeRadio(Panel3, "RadioButton2", QStringLiteral("Geschwindigkeitskurven"), fonts.C, {18, 48, 193, 17});
    ScrollBar1 = Named(new QScrollBar(Qt::Horizontal, Panel3), "ScrollBar1");
    ScrollBar1->setGeometry(18, 112, 191, 12);
    ScrollBar1->setRange(0, MaxSampleDelayMs);
    ScrollBar1->setSingleStep(1);
    ScrollBar1->setPageStep(1);
    ScrollBar1->setValue(MaxSampleDelayMs);

    // The velocity page: the picture two rows higher than the panel.
    Image2 = Named(new Picture(panel_v, [this] { return ChartImageView(velocityChart_.Picture()); }), "Image2");
    Image2->setGeometry(0, -2, ChartWidth, ChartHeight);
    Button9 = MakeButton(panel_v, "Button9", QStringLiteral("Löschen"), fonts.B, {80, 432, 75, 25});

    // The info page.
    static const QImage infoPage = InfoPage();
    Image3 = Named(new Picture(Panel5, [] { return infoPage; }), "Image3");
    Image3->setGeometry(15, 14, 973, 644);
    Button7 = MakeButton(Panel5, "Button7", QStringLiteral("Simulation"), fonts.B, {443, 668, 115, 27});

    // Tab order within each parent, as designed.
    const auto chain = [](std::initializer_list<QWidget*> order) {
        QWidget* previous = nullptr;
        for (QWidget* w : order) {
            if (previous) QWidget::setTabOrder(previous, w);
            previous = w;
        }
    };
    chain({Edit1, Button1, Button4, Button5, Button3, Button2, Button6, CheckBox1, RadioButton3, RadioButton4,
           RadioButton5, RadioButton6, RadioButton7, Edit2, Edit3, Edit5, Edit4, Edit7, Edit8, RadioButton1,
           RadioButton2, ScrollBar1, Button8, Button9, Button7});
    SetUpKeyboard();

    // The restored window: client area 1204 × 988 with its frame at (266, 0).
    resize(1204, 988);
    move(266, 0);
}

void TForm1::ConnectHandlers() {
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
    // A radio button's handler runs when it becomes the selected one, never
    // when the selected one is clicked again.
    const auto onSelect = [this](QRadioButton* r, void (TForm1::*handler)()) {
        connect(r, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on) (this->*handler)();
        });
    };
    onSelect(RadioButton1, &TForm1::RadioButton1Click);
    onSelect(RadioButton2, &TForm1::RadioButton2Click);
    onSelect(RadioButton3, &TForm1::RadioButton3Click);
    onSelect(RadioButton4, &TForm1::RadioButton4Click);
    onSelect(RadioButton5, &TForm1::RadioButton5Click);
    onSelect(RadioButton6, &TForm1::RadioButton6Click);
    onSelect(RadioButton7, &TForm1::RadioButton7Click);
}

// ---------------------------------------------------------------- lifecycle

void TForm1::FormCreate() {
    State.Paused = false;
    // The clean copies of both charts were taken when the charts were built,
    // before anything was drawn on them.
}

void TForm1::FormActivate() {
    ShowCalendarDate(static_cast<double>(LaunchJulianDay));
    Focus(Button7);
    orbitChart_.DrawOrbitLabels();
    Image1->update();
}

bool TForm1::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        const bool handled = QWidget::event(e);
        FormActivate();
        return handled;
    }
    return QWidget::event(e);
}

void TForm1::resizeEvent(QResizeEvent* e) {
    Shape1->setGeometry(rect());
    // The info page reaches 713 px down. On a screen too low for it (1280 ×
    // 720 with a title bar), "Simulation" rises over the blank foot of the
    // picture, so that it stays whole and the mouse can still leave the page.
    constexpr int kDesignedTop = 668, kGapBelow = 10;
    Button7->move(Button7->x(),
                  std::max(0, std::min(kDesignedTop, height() - Panel5->y() - kGapBelow - Button7->height())));
    QWidget::resizeEvent(e);
}

void TForm1::closeEvent(QCloseEvent* e) {
    // However the window is closed, the run stops before its next step and
    // the program ends with it.
    if (!closing_) {
        closing_ = true;
        orbitChart_.ReleaseBackground();
        velocityChart_.ReleaseBackground();
        State.Paused = false;
        State.Time = StopMarkerTime;
    }
    e->accept();
}

void TForm1::ShowCalendarDate(double julianDay) {
    const DateTexts date = CalendarDateTexts(julianDay);
    ShowReadout(Edit4, QString::fromStdString(date.Day));
    ShowReadout(Edit7, QString::fromStdString(date.Month));
    ShowReadout(Edit8, QString::fromStdString(date.Year));
}

void TForm1::ResetSimulation() {
    State.Time = StopMarkerTime;
    // Samples already taken keep their readouts; only speed and distance are
    // cleared below.
    Flush();
    PaintBox1->ClearMarkers();
    PaintBox1->repaint();
    PumpEvents();
    orbitChart_.RestoreOrbitChart();
    orbitDirty_ = QRect();
    Image1->update();
    PumpEvents();
    PumpEvents();
    State.Paused = false;
    Swap(Button5, Button4);
    Edit2->clear();
    Edit3->clear();
    orbitChart_.DrawOrbitLabels();
    Image1->update();
}

// ---------------------------------------------------------------- commands

void TForm1::Button1Click() {
    ++runDepth_;
    std::optional<std::string> failure;
    try {
        RunSimulation(State, *this, Edit1->text().toStdString(), CheckBox1->isChecked(), DecimalSeparator());
    } catch (const SimError& e) {
        failure = e.message();
    }
    --runDepth_;
    Flush();
    if (failure) ShowFailure(*failure);
}

void TForm1::Button2Click() { close(); }

void TForm1::Button3Click() { ResetSimulation(); }

void TForm1::Button4Click() {
    State.Paused = true;
    Swap(Button4, Button5);
}

void TForm1::Button5Click() {
    State.Paused = false;
    Swap(Button5, Button4);
}

void TForm1::Button6Click() {
    Panel5->show();
    PumpEvents();
    Focus(Button7);
}

void TForm1::Button7Click() {
    Panel5->hide();
    PumpEvents();
    // Back to a paused flight, Enter must continue it: on START it would
    // throw the flight away and start again from the launch.
    Focus(RunInProgress() && State.Paused ? static_cast<QWidget*>(Button5) : Button1);
}

void TForm1::Button8Click() {}

void TForm1::Button9Click() {
    ResetSimulation();
    velocityChart_.RestoreVelocityChart();
    velocityDirty_ = QRect();
    Image2->update();
}

void TForm1::RadioButton1Click() { panel_v->hide(); }

void TForm1::RadioButton2Click() {
    panel_v->show();
    Focus(Button9);
}

void TForm1::ApplyPreset(const LaunchPreset& preset) {
    Edit1->setText(QString::fromLatin1(preset.SpeedText));
    CheckBox1->setChecked(preset.JupiterOn);
    Focus(Button1);
}

void TForm1::RadioButton3Click() { ApplyPreset(kLaunchPresets[0]); }
void TForm1::RadioButton4Click() { ApplyPreset(kLaunchPresets[1]); }
void TForm1::RadioButton5Click() { ApplyPreset(kLaunchPresets[2]); }
void TForm1::RadioButton6Click() { ApplyPreset(kLaunchPresets[3]); }
void TForm1::RadioButton7Click() { ApplyPreset(kLaunchPresets[4]); }

// ---------------------------------------------------------------- helpers

void TForm1::PumpEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TForm1::Hide(QWidget* control) {
    // A focused control that hides itself leaves the focus with the window,
    // not with the next control in the tab order: a following Enter must
    // press nothing.
    if (control->hasFocus()) control->clearFocus();
    control->hide();
}

void TForm1::Swap(QWidget* hiding, QWidget* showing) {
    // The pair shares one place: a focus on the button going away passes to
    // the one taking its place, so Enter and Space go on working there.
    const bool hadFocus = hiding->hasFocus();
    showing->show();
    if (hadFocus) Focus(showing);
    Hide(hiding);
}

void TForm1::Focus(QWidget* control) {
    // A control hidden by a command handled in between cannot take the
    // focus; the move is skipped rather than abandoning the command. So is a
    // move under the info page: Enter must not press what the user cannot
    // see.
    if (control->isVisibleTo(this) && control->isEnabled() && !Covered(control))
        control->setFocus(Qt::OtherFocusReason);
}

void TForm1::ShowFailure(const std::string& message) {
    if (ReportError) ReportError(QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size())));
}

char TForm1::DecimalSeparator() const { return SystemDecimalSeparator(); }

void TForm1::Flush() {
    if (!orbitDirty_.isNull()) {
        Image1->update(orbitDirty_);
        orbitDirty_ = QRect();
    }
    if (pendingMarkers_) {
        PaintBox1->SetMarkers(pendingMarkers_->first, pendingMarkers_->second);
        pendingMarkers_.reset();
    }
    if (!velocityDirty_.isNull()) {
        Image2->update(velocityDirty_);
        velocityDirty_ = QRect();
    }
    if (pendingReadouts_) {
        const ReadoutTexts& t = *pendingReadouts_;
        ShowReadout(Edit2, QString::fromStdString(t.Speed));
        ShowReadout(Edit3, QString::fromStdString(t.Distance));
        ShowReadout(Edit4, QString::fromStdString(t.Date.Day));
        ShowReadout(Edit7, QString::fromStdString(t.Date.Month));
        ShowReadout(Edit8, QString::fromStdString(t.Date.Year));
        ShowReadout(Edit5, QString::fromStdString(t.Years));
        pendingReadouts_.reset();
    }
    sinceRefresh_.start();
}

// ---------------------------------------------------------------- run host

void TForm1::ProcessMessages() {
    if (!sinceRefresh_.isValid() || sinceRefresh_.elapsed() >= kRefreshIntervalMs) Flush();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

std::int32_t TForm1::QuietPasses() {
    // Samples come every 6000 steps and always return to the event
    // processing, well within a screen refresh.
    return SampleInterval;
}

void TForm1::AwaitEvents() {
    Flush();
    if (OnPausedSeen) {
        OnPausedSeen();
        // A hook that continued the run posted no event to wake the wait.
        if (!State.Paused) return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// A run's start shows "Pause" in place of "Weiter", and its curve begins
// where its launch speed puts it.
void TForm1::Started(const StartValues& start) {
    Hide(Button5);
    Button4->show();
    velocityChart_.BeginVelocityCurve(start.PenRow);
}

void TForm1::WaitBeforeSample() {
    if (SampleDelayMs(ScrollBar1->value()) <= 0) return;
    // The wait keeps the window answering; it ends early when the run is
    // paused or stopped, and follows the scroll bar as it moves.
    Flush();
    QElapsedTimer waited;
    waited.start();
    QTimer wake;
    wake.setSingleShot(true);
    for (;;) {
        if (State.Paused || State.Time > TimeHorizon) return;
        const qint64 left = SampleDelayMs(ScrollBar1->value()) - waited.elapsed();
        if (left <= 0) return;
        wake.start(static_cast<int>(left));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void TForm1::Sample(const SimState& s) {
    PlotOrbitSample(s);
    ExtendVelocityCurve(s.SunDistance, s.ProbeSpeed);
    UpdateReadouts(s);
}

void TForm1::PlotOrbitSample(const SimState& s) {
    const OrbitChart::SamplePixels p = orbitChart_.PlotOrbitSample(s);
    const QRect pixel(p.Probe.x, p.Probe.y, 1, 1);
    if (orbitChart_.Picture().Contains(p.Probe.x, p.Probe.y)) orbitDirty_ = orbitDirty_.united(pixel);
    pendingMarkers_ = std::make_pair(p.Earth, p.Jupiter);
}

void TForm1::ExtendVelocityCurve(Extended sunDistance, Extended probeSpeed) {
    const Pixel from = velocityChart_.PenPosition();
    velocityChart_.ExtendVelocityCurve(sunDistance, probeSpeed);
    const Pixel to = velocityChart_.PenPosition();
    const QRect segment = QRect(QPoint(std::min(from.x, to.x), std::min(from.y, to.y)),
                                QPoint(std::max(from.x, to.x), std::max(from.y, to.y)))
                              .intersected(QRect(0, 0, velocityChart_.Picture().Width(), velocityChart_.Picture().Height()));
    if (!segment.isEmpty()) velocityDirty_ = velocityDirty_.united(segment);
}

void TForm1::UpdateReadouts(const SimState& s) { pendingReadouts_ = MakeReadouts(s, DecimalSeparator()); }

// The run's own pause is a click on "Pause", its handler included.
void TForm1::AutoPaused() { Button4->click(); }

void TForm1::AutoPauseSettled() { Focus(Button5); }

}  // namespace raumsonde
