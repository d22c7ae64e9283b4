// A picture into the output set: Qt's PNG encoder writes through a device
// that appends to one of the set's outputs.
#pragma once

#include <QImage>

#include "output_files.h"

namespace raumsonde {

// Encodes `picture` as PNG into `output`. False when the encoder refused it;
// a write failure is the set's, reported at its commit.
bool SavePng(const QImage& picture, OutputFiles& files, OutputFiles::Handle output);

}  // namespace raumsonde
