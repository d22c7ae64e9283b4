// raumsonde-sim for node (WebAssembly): one run of the probe without a
// window, its samples as CSV, the summary on stderr; the same options,
// messages, exit codes and bytes as the desktop runner, which also has
// pictures and sweeps.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "errors.h"
#include "node.h"
#include "node_output.h"
#include "output_path.h"
#include "recorded_run.h"
#include "run_csv.h"
#include "version.h"

namespace {

using raumsonde::Option;

constexpr int kExitBadInput = 2;

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(kExitBadInput);
}

// Text for the standard output (--help, --version), checked to its end.
[[noreturn]] void PrintAndExit(const std::string& text) {
    raumsonde::NodeOutput out;
    out.Append(text);
    try {
        out.Commit();
    } catch (const raumsonde::OutputError& e) {
        Fail(e.what());
    }
    std::exit(0);
}

std::string HelpText() {
    std::string text = "Aufruf: node raumsonde-sim.mjs [Optionen]\n" + std::string(raumsonde::kRunDescription) +
                       "\nDie Fassung für node (WebAssembly) rechnet dieselben Bits wie raumsonde-sim; Bilder und"
                       " Sweeps gibt es nur dort.\n\nOptionen:\n";
    const auto line = [&text](std::string names, const char* description) {
        names.resize(std::max<std::size_t>(names.size() + 2, 33), ' ');
        text += "  " + names + description + "\n";
    };
    line("-h, --help", "Zeigt diese Hilfe an.");
    line("-v, --version", "Zeigt Versionsinformation an.");
    for (const raumsonde::OptionSpec& o : raumsonde::kOptions) {
        if (!o.InNode) continue;
        line(std::string("--") + o.Name + (o.ValueName ? std::string(" <") + o.ValueName + ">" : ""), o.Description);
    }
    return text;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    raumsonde::ParsedArguments parsed;
    try {
        parsed = raumsonde::ParseArguments(arguments);
    } catch (const raumsonde::CommandLineError& e) {
        Fail(e.what());
    }
    if (parsed.Help) PrintAndExit(HelpText());
    if (parsed.Version) PrintAndExit(std::string("raumsonde-sim ") + RAUMSONDE_VERSION + "\n");
    const raumsonde::GivenOptions& given = parsed.Given;
    for (const raumsonde::OptionSpec& o : raumsonde::kOptions) {
        if (!o.InNode && given.IsSet(o.Id)) {
            Fail(std::string("Die Option --") + o.Name + " gibt es nur im installierten raumsonde-sim, nicht in der "
                                                         "Fassung für node.");
        }
    }
    raumsonde::RunOptions options;
    try {
        raumsonde::CheckGiven(given);
        options = raumsonde::ReadRunOptions(given, raumsonde::node::DecimalSeparator());
    } catch (const raumsonde::CommandLineError& e) {
        Fail(e.what());
    }

    // The planets are computed ahead on a second worker, as on a second
    // thread natively, where the process may use a second processor.
    options.ComputeAhead = raumsonde::node::Processors() >= 2;

    // Checked before the run, so that a bad path fails at once.
    std::optional<raumsonde::NodeOutput> csv;
    try {
        if (given.IsSet(Option::Output)) csv.emplace(given.Value(Option::Output), "Ausgabedatei");
        else csv.emplace();
    } catch (const raumsonde::OutputError& e) {
        Fail(e.what());
    }
    csv->Append(std::string(raumsonde::kCsvHeader) + '\n');
    raumsonde::RunSummary summary;
    try {
        summary = raumsonde::RecordRun(options, [&csv](const std::string& line) {
            csv->Append(line);
            csv->Append("\n");
        });
    } catch (const raumsonde::SimError& e) {
        Fail(e.what());
    }
    try {
        csv->Commit();
    } catch (const raumsonde::OutputError& e) {
        Fail(e.what());
    }
    std::fprintf(stderr, "%s\n", raumsonde::SummaryLine(summary).c_str());
    return 0;
}
