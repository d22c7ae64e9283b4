// The message boxes of the window program: a failure the user caused, and a
// setting it could not use.
#pragma once

#include <QString>

class QWidget;

namespace raumsonde {

enum class MessageKind { Error, Warning };

// Shows `text` in a modal message box with the error (or warning) icon and
// an OK button, captioned `title`; the focused button wears the window's
// focus ring. The text is shown as it stands: a typed "<h1>" or "<img …>"
// is text, not markup that could style, enlarge or load anything.
void ShowMessageBox(QWidget* parent, MessageKind kind, const QString& title, const QString& text);
void ShowErrorBox(QWidget* parent, const QString& title, const QString& text);

}  // namespace raumsonde
