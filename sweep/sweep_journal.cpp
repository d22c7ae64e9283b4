#include "sweep_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "sweep_lines.h"
#include "system_error_text.h"

namespace raumsonde {

struct SweepJournal::Data {
    int fd = -1;
    std::mutex mutex;
    std::map<std::pair<std::string, bool>, std::string> lines;
};

namespace {

std::string JournalSettingsLine(const SweepSettings& settings) {
    std::string line = "#raumsonde-sim Sweep-Journal until=";
    line += settings.UntilAutoPause ? "autopause" : "horizon";
    line += " max_steps=" + std::to_string(settings.MaxSteps);
    line += " decimal_separator=";
    line += settings.DecimalSeparator;
    return line;
}

}  // namespace

SweepJournal::SweepJournal(const std::string& path, const SweepSettings& settings)
    : path_(path), data_(std::make_unique<Data>()) {
    const auto failure = [&](const std::string& why) {
        return SweepError("Fortsetzungsdatei '" + path + "': " + why);
    };
    // Every line goes to the end of the file, after whatever is there.
    data_->fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (data_->fd < 0) throw failure(SystemErrorText(errno));
    try {
        Load(settings);
    } catch (...) {
        ::close(data_->fd);
        throw;
    }
}

void SweepJournal::Load(const SweepSettings& settings) {
    const auto failure = [&](const std::string& why) {
        return SweepError("Fortsetzungsdatei '" + path_ + "': " + why);
    };
    std::string contents;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(data_->fd, buffer, sizeof buffer);
        if (n < 0) throw failure(SystemErrorText(errno));
        if (n == 0) break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string expected = JournalSettingsLine(settings);
    // Nothing is changed in a file that is not this sweep's journal.
    const std::string first = contents.substr(0, contents.find('\n'));
    const bool firstComplete = contents.find('\n') != std::string::npos;
    if (!(firstComplete ? first == expected : expected.rfind(contents, 0) == 0)) {
        if (first.rfind("#raumsonde-sim Sweep-Journal", 0) == 0) {
            throw failure("gehört zu einem Sweep mit anderen Einstellungen (\"" + first + "\", jetzt \"" + expected +
                          "\").");
        }
        throw failure("ist keine Fortsetzungsdatei eines Sweeps.");
    }
    // A line without its end was being written when the process died.
    const std::size_t complete = firstComplete ? contents.rfind('\n') + 1 : 0;
    if (complete != contents.size()) {
        if (::ftruncate(data_->fd, static_cast<off_t>(complete)) != 0) throw failure(SystemErrorText(errno));
        contents.resize(complete);
    }
    if (::lseek(data_->fd, 0, SEEK_END) < 0) throw failure(SystemErrorText(errno));
    if (contents.empty()) {
        Append(expected);
        return;
    }
    const std::vector<std::string> lines = LinesOf(contents);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> fields;
        bool jupiterOn = false;
        try {
            fields = SweepFields(lines[i]);
        } catch (const SweepError& e) {
            throw failure("Zeile " + std::to_string(i + 1) + ": " + e.what());
        }
        if (!ReadJupiterField(fields[1], jupiterOn)) {
            throw failure("Zeile " + std::to_string(i + 1) + ": Jupiter ist weder 1 noch 0.");
        }
        data_->lines[{fields[0], jupiterOn}] = lines[i];
    }
}

SweepJournal::~SweepJournal() {
    if (data_->fd >= 0) ::close(data_->fd);
}

const std::string* SweepJournal::Find(const Launch& launch) const {
    const auto it = data_->lines.find({launch.SpeedText, launch.JupiterOn});
    return it == data_->lines.end() ? nullptr : &it->second;
}

void SweepJournal::Append(const std::string& line) {
    const std::string text = line + '\n';
    const std::lock_guard lock(data_->mutex);
    // One write per line: a crash cuts at most the last line short.
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(data_->fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            throw SweepError("Fortsetzungsdatei '" + path_ + "' kann nicht geschrieben werden: " +
                             SystemErrorText(n < 0 ? errno : ENOSPC));
        }
        written += static_cast<std::size_t>(n);
    }
}

}  // namespace raumsonde
