// The face of every text drawn into a picture: DejaVu Sans from the build's
// font folder, so the pictures look the same whatever else is installed.
#pragma once

#include <QString>

namespace raumsonde {

// The family name of DejaVu Sans (regular and bold), loaded once. Without
// the files the platform's "DejaVu Sans" or its sans-serif face stands in.
// Needs a QGuiApplication.
QString ChartFontFamily();

}  // namespace raumsonde
