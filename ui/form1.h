// The program's one window: the charts, the commands and the readouts, and
// the host of every run started from it.
#pragma once

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <optional>

#include "orbit_chart.h"
#include "presets.h"
#include "readouts.h"
#include "run.h"
#include "sim_state.h"
#include "velocity_chart.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace raumsonde {

class FocusRing;
class MarkerLayer;
class Panel;
class Picture;
class Shape;

class TForm1 : public QWidget, private RunHost {
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // The simulation's one shared record.
    SimState State;

    // Controls, in creation order per parent.
    Shape* Shape1;
    Picture* Image1;
    MarkerLayer* PaintBox1;
    Panel* Panel1;
    QLabel* Label2;
    QLabel* Label1;
    QPushButton* Button5;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button4;
    QPushButton* Button3;
    QPushButton* Button2;
    QPushButton* Button6;
    QCheckBox* CheckBox1;
    Panel* Panel4;
    Shape* Shape2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QRadioButton* RadioButton5;
    QRadioButton* RadioButton6;
    QRadioButton* RadioButton7;
    Panel* Panel2;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label7;
    QLabel* Label11;
    QLineEdit* Edit2;
    QLineEdit* Edit3;
    QLineEdit* Edit5;
    QLineEdit* Edit4;
    QLineEdit* Edit7;
    QLineEdit* Edit8;
    Panel* Panel3;
    Shape* Shape3;
    Shape* Shape4;
    QLabel* Label8;
    QLabel* Label3;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QScrollBar* ScrollBar1;
    QPushButton* Button8;
    Panel* panel_v;
    Picture* Image2;
    QPushButton* Button9;
    Panel* Panel5;
    Picture* Image3;
    QPushButton* Button7;

    // Handlers.
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void RadioButton1Click();
    void RadioButton2Click();
    void RadioButton3Click();
    void RadioButton4Click();
    void RadioButton5Click();
    void RadioButton6Click();
    void RadioButton7Click();
    void FormCreate();
    void FormActivate();
    void ResetSimulation();
    void ShowCalendarDate(double julianDay);

    const OrbitChart& OrbitChartPicture() const { return orbitChart_; }
    const VelocityChart& VelocityChartPicture() const { return velocityChart_; }
    // Whether a START handler is looping, and how deep handlers nest in it.
    bool RunInProgress() const { return runDepth_ > 0; }
    // Brings the screen up to date with every sample taken so far.
    void Flush();

    // Where failures the user can cause are reported; by default a critical
    // message box captioned with the program's title.
    std::function<void(const QString&)> ReportError;
    // Called each time a run's loop sees the pause flag set (for measuring).
    std::function<void()> OnPausedSeen;

    // Whether a control lies under a page the user sees in its place (the
    // info page over everything but its own button).
    bool Covered(const QWidget* control) const;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Tab and the arrow keys between buttons reach only controls the user
    // can see, and only the selected button of a radio group.
    bool focusNextPrevChild(bool next) override;
    // The arrow keys within a radio group.
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildControls();
    void ConnectHandlers();
    void SetUpKeyboard();
    bool IsTabStop(const QWidget* control) const;
    void SelectNeighbour(QRadioButton* from, bool forward);
    void FollowFocus(QWidget* now);
    void ShowReadout(QLineEdit* field, const QString& text);
    void PumpEvents();
    void Focus(QWidget* control);
    void Hide(QWidget* control);
    void Swap(QWidget* hiding, QWidget* showing);
    void ShowFailure(const std::string& message);
    void ApplyPreset(const LaunchPreset& preset);
    char DecimalSeparator() const;

    // RunHost
    void ProcessMessages() override;
    std::int32_t QuietPasses() override;
    void AwaitEvents() override;
    void Started(const StartValues& start) override;
    void WaitBeforeSample() override;
    void Sample(const SimState& s) override;
    void AutoPaused() override;
    void AutoPauseSettled() override;
    // The three parts of a sample, in their order.
    void PlotOrbitSample(const SimState& s);
    void ExtendVelocityCurve(Extended sunDistance, Extended probeSpeed);
    void UpdateReadouts(const SimState& s);

    OrbitChart orbitChart_;
    VelocityChart velocityChart_;
    bool activated_ = false;
    bool closing_ = false;
    int runDepth_ = 0;
    // Samples land in the pictures at once; the screen follows at display
    // pace. What the readouts and pictures gained since the last refresh:
    std::optional<ReadoutTexts> pendingReadouts_;
    QRect orbitDirty_, velocityDirty_;
    std::optional<std::pair<Pixel, Pixel>> pendingMarkers_;
    QElapsedTimer sinceRefresh_;
    FocusRing* focusRing_ = nullptr;
    QMetaObject::Connection focusFollower_;
};

// The program's title: the program file's name up to its first dot, every
// character after the first in lower case. Captions the error boxes.
QString ProgramTitle(const QString& programFileName);

// An error text as the error box shows it: "." appended when the last
// character sorts above ".".
QString ErrorBoxText(const QString& message);

}  // namespace raumsonde
