/*
 * Wraps one output of an OutputFiles set in a write-only QIODevice, so Qt's PNG encoder streams
 * each chunk straight into OutputFiles::Write.
 */
#include "png_output.h"

#include <QIODevice>

#include <string_view>

namespace raumsonde {

namespace {

class OutputDevice : public QIODevice {
public:
    OutputDevice(OutputFiles& files, OutputFiles::Handle handle) : files_(files), handle_(handle) {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        return files_.Write(handle_, std::string_view(data, static_cast<std::size_t>(size))) ? size : -1;
    }

private:
    OutputFiles& files_;
    OutputFiles::Handle handle_;
};

}  // namespace

bool SavePng(const QImage& picture, OutputFiles& files, OutputFiles::Handle output) {
    OutputDevice device(files, output);
    // A save that failed because a write failed still returns true; only an encoder refusal gives
    // false.
    return picture.save(&device, "PNG") || files.Failed(output);
}

}  // namespace raumsonde
