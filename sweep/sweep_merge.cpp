#include "sweep_merge.h"

#include <map>

#include "errors.h"
#include "start_speed.h"
#include "sweep_lines.h"

namespace raumsonde {

namespace {

// Where a line sorts: by the speed's value, then Jupiter first. The texts
// of a sweep have at most 18 significant digits, so distinct speeds stay
// distinct as extended values.
struct LineKey {
    long double Speed;
    bool JupiterOn;
    bool operator<(const LineKey& o) const {
        if (Speed != o.Speed) return Speed < o.Speed;
        return JupiterOn && !o.JupiterOn;
    }
};

}  // namespace

std::string MergeSweepFiles(const std::vector<std::pair<std::string, std::string>>& files) {
    std::map<LineKey, std::string> merged;
    for (const auto& [name, contents] : files) {
        const std::vector<std::string> lines = LinesOf(contents);
        if (lines.empty() || lines.front() != kSweepCsvHeader) {
            throw SweepError("'" + name + "' ist keine Sweep-Datei: die erste Zeile ist nicht die Kopfzeile.");
        }
        for (std::size_t i = 1; i < lines.size(); ++i) {
            const std::vector<std::string> fields = SweepFields(lines[i]);
            LineKey key{};
            if (!ReadJupiterField(fields[1], key.JupiterOn)) {
                throw SweepError("'" + name + "', Zeile " + std::to_string(i + 1) + ": Jupiter ist weder 1 noch 0.");
            }
            const char separator = fields[0].find(',') != std::string::npos ? ',' : '.';
            try {
                key.Speed = ReadStartSpeed(fields[0], separator);
            } catch (const SimError& e) {
                throw SweepError("'" + name + "', Zeile " + std::to_string(i + 1) + ": " + e.message());
            }
            if (!merged.emplace(key, lines[i]).second) {
                throw SweepError("'" + name + "': der " + LaunchName({fields[0], key.JupiterOn}) +
                                 " steht schon in einer anderen Zeile.");
            }
        }
    }
    std::string out = kSweepCsvHeader;
    out += '\n';
    for (const auto& [key, line] : merged) {
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace raumsonde
