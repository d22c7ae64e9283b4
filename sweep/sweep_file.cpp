/*
 * Writes and reads the sweep's own files, where each launch line carries an eight-digit hex CRC-32
 * taken over the identity line, a line end and the launch line, which binds it to one sweep.
 * IdentityLine and PartFile build files from settings. ReadSweepFile takes a file's bytes, such as
 * those from ReadSweepInput, and rebuilds the settings from the first line through ParseIdentity.
 * It then asks ShardLaunches for the launches that belong to the file and fills one slot per
 * launch: a journal in any order with each launch at most once, a part in exactly that order and
 * closed by an end line that counts them. IdentityDifferences compares two identity lines key by
 * key for messages.
 */
#include "sweep_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <map>
#include <optional>

#include "sweep_lines.h"
#include "system_error_text.h"
#include "version.h"

namespace raumsonde {

namespace {

// ReadSweepFile takes a first line that starts with this word and a space as a sweep identity;
// ParseIdentity then requires it as the first word.
constexpr const char* kMagic = "#raumsonde-sim";
constexpr const char* kJournalWord = "Sweep-Journal";
constexpr const char* kPartWord = "Sweep-Teil";
// A part's closing line starts with this; in a part, a launch line starting with it is reported as
// an end line that comes too early.
constexpr const char* kEndWord = "#Ende";
// The identity's keys, in the order it lists them.
constexpr std::array<const char*, 9> kKeys = {"format", "version", "sweep", "jupiter", "until",
                                              "max_steps", "decimal_separator", "shard", "launches"};

// CRC-32 as zlib and PNG have it (reflected, polynomial 0xEDB88320): it finds
// every change of up to 32 neighbouring bits, so every changed digit.
std::uint32_t Crc32(const std::string& a, const std::string& b) {
    // The 256-entry table is built once, on the first call: each entry is its byte run through
    // eight shift-and-xor steps with the reflected polynomial.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // Starts at all ones and is inverted at the end; both strings run through the same register in
    // turn, so the result equals the CRC of a followed by b without joining them here.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::string* part : {&a, &b}) {
        for (const char ch : *part) crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

// Always exactly eight lowercase digits with leading zeros kept, so 0x1A2B gives "00001a2b";
// Unchecked compares these eight bytes literally, so a checksum written in capitals does not
// match.
std::string Hex8(std::uint32_t v) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(8, '0');
    for (int i = 7; i >= 0; --i, v >>= 4) text[static_cast<std::size_t>(i)] = kDigits[v & 0xF];
    return text;
}

// Both, and any value outside the three, gives "both"; ParseIdentity maps every word other than on
// and off to Both, and its rebuild of the line then rejects any such word except "both".
const char* JupiterWord(JupiterChoice choice) {
    switch (choice) {
    case JupiterChoice::On: return "on";
    case JupiterChoice::Off: return "off";
    case JupiterChoice::Both: break;
    }
    return "both";
}

// Keys are written in the order of kKeys, words joined by single spaces. The launches count is
// derived, not stored: speeds 13000, 13050 and 13100 with Jupiter both give six launches, shard
// 1/2 takes indices 0, 2 and 4, so launches=3.
std::string IdentityWith(SweepFileKind kind, const SweepSettings& settings, const std::string& version) {
    std::string line = kMagic;
    line += ' ';
    line += kind == SweepFileKind::Journal ? kJournalWord : kPartWord;
    line += " format=" + std::to_string(kSweepFileFormat);
    line += " version=" + version;
    line += " sweep=" + GridText(settings);
    line += std::string(" jupiter=") + JupiterWord(settings.Jupiter);
    line += std::string(" until=") + (settings.UntilAutoPause ? "autopause" : "horizon");
    line += " max_steps=" + std::to_string(settings.MaxSteps);
    line += " decimal_separator=";
    line += settings.DecimalSeparator;
    line += " shard=" + std::to_string(settings.Shard) + "/" + std::to_string(settings.ShardCount);
    line += " launches=" + std::to_string(ShardLaunches(settings).size());
    return line;
}

// Splits on each single space and keeps empty words, so "a  b" gives "a", "", "b", a trailing
// space adds a last empty word, and an empty line gives one empty word; the loop runs while start
// ≤ size to produce that last word.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        words.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

// The key=value pairs of an identity line, in their order.
std::vector<std::pair<std::string, std::string>> IdentityPairs(const std::string& line) {
    std::vector<std::pair<std::string, std::string>> pairs;
    const std::vector<std::string> words = Words(line);
    // Starts at index 2 to skip the magic word and the kind word; a word without '=' becomes a key
    // with an empty value, and repeated keys are all kept.
    for (std::size_t i = 2; i < words.size(); ++i) {
        const std::size_t eq = words[i].find('=');
        if (eq == std::string::npos) {
            pairs.emplace_back(words[i], "");
        } else {
            pairs.emplace_back(words[i].substr(0, eq), words[i].substr(eq + 1));
        }
    }
    return pairs;
}

// Takes an optional '-' followed only by digits, with no '+' and no spaces; at most 18 characters
// keeps v below 10^18, so it cannot overflow long long. Leading zeros pass here, but
// ParseIdentity's rebuilt line rejects them. Both bounds are inclusive, so "-1" passes with low
// -1.
bool ReadInt(const std::string& text, long long& value, long long low, long long high) {
    if (text.empty() || text.size() > 18) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        v = v * 10 + (text[i] - '0');
    }
    value = text[0] == '-' ? -v : v;
    return value >= low && value <= high;
}

struct Identity {
    SweepFileKind Kind = SweepFileKind::Journal;
    SweepSettings Settings;
};

// The sweep an identity line names. Throws SweepError for another format or
// a line that is not exactly what this program writes for what it names.
Identity ParseIdentity(const std::string& label, const std::string& line) {
    const SweepError damaged(label + ", Zeile 1: die Kennung des Sweeps ist beschädigt.");
    const std::vector<std::string> words = Words(line);
    Identity id;
    if (words.size() < 3 || words[0] != kMagic) throw damaged;
    if (words[1] == kJournalWord) {
        id.Kind = SweepFileKind::Journal;
    } else if (words[1] == kPartWord) {
        id.Kind = SweepFileKind::Part;
    } else {
        throw damaged;
    }
    std::map<std::string, std::string> values;
    // emplace keeps the first value of a repeated key; operator[] below reads a missing key as an
    // empty string.
    for (const auto& [key, value] : IdentityPairs(line)) values.emplace(key, value);
    const std::string format = values["format"];
    // Checked right after the magic and kind words, so a file of another format gets this message,
    // naming the version its line gives, instead of the damaged one; SweepJournal::Load relies on
    // this.
    if (format != std::to_string(kSweepFileFormat)) {
        throw SweepError(label + " hat das Dateiformat '" + format + "' (von raumsonde-sim " + values["version"] +
                         "); diese Version (" RAUMSONDE_VERSION ") liest Format " +
                         std::to_string(kSweepFileFormat) + ".");
    }
    SweepSettings& s = id.Settings;
    const std::string& separator = values["decimal_separator"];
    // Only a one-byte "," or "." passes, so separator[0] below is that byte.
    if (separator != "," && separator != ".") throw damaged;
    s.DecimalSeparator = separator[0];
    try {
        // Any grid error is turned into the damaged message, since a sound identity holds only
        // grids this program wrote.
        const SweepGrid grid = ReadSweepGrid(values["sweep"], s.DecimalSeparator);
        s.Speeds = grid.Speeds;
        s.Step = grid.Step;
    } catch (const SweepError&) {
        throw damaged;
    }
    const std::string& jupiter = values["jupiter"];
    s.Jupiter = jupiter == "on" ? JupiterChoice::On : jupiter == "off" ? JupiterChoice::Off : JupiterChoice::Both;
    s.UntilAutoPause = values["until"] == "autopause";
    long long maxSteps = 0, shard = 0, count = 0;
    const std::string& shardText = values["shard"];
    const std::size_t slash = shardText.find('/');
    // The count is read before the shard because || evaluates left to right and the shard's upper
    // bound is that count, so "shard=3/2" fails on its last test; max_steps may be -1 or any
    // non-negative value.
    if (!ReadInt(values["max_steps"], maxSteps, -1, INT64_MAX) || slash == std::string::npos ||
        !ReadInt(shardText.substr(slash + 1), count, 1, kMaxShards) ||
        !ReadInt(shardText.substr(0, slash), shard, 1, count)) {
        throw damaged;
    }
    s.MaxSteps = maxSteps;
    s.Shard = static_cast<int>(shard);
    s.ShardCount = static_cast<int>(count);
    // Whatever else the line says, it must be what this program writes.
    if (IdentityWith(id.Kind, s, values["version"]) != line || values["version"].empty()) throw damaged;
    return id;
}

// The line of a launch without its checksum, or nothing when the checksum
// does not hold.
std::optional<std::string> Unchecked(const std::string& identity, const std::string& text) {
    // The layout is eight hex digits, one space, then the line; the minimum of 10 bytes leaves a
    // line of at least one byte, and anything longer than kMaxSweepFileLine fails without being
    // hashed.
    if (text.size() < 10 || text.size() > kMaxSweepFileLine || text[8] != ' ') return std::nullopt;
    std::string line = text.substr(9);
    // The checksum covers the identity and a line end before the line, so an intact line copied
    // from another sweep's file fails here just as a changed digit does.
    if (text.compare(0, 8, Hex8(Crc32(identity + '\n', line))) != 0) return std::nullopt;
    return line;
}

std::string Line(const std::string& label, std::size_t number) {
    return label + ", Zeile " + std::to_string(number);
}

// The launch a sound line names.
Launch LaunchOf(const std::string& label, std::size_t number, const std::string& line) {
    std::vector<std::string> fields;
    // A parse failure in SweepFields loses its own text and becomes a damaged-line message that
    // carries this file's label and line number.
    try {
        fields = SweepFields(line);
    } catch (const SweepError&) {
        throw SweepError(Line(label, number) + " ist beschädigt: sie ist keine Zeile eines Sweeps.");
    }
    // JupiterOn starts false and is set only by ReadJupiterField; the speed text is kept as
    // written and compared with the grid's texts later.
    Launch launch{fields[0], false};
    if (!ReadJupiterField(fields[1], launch.JupiterOn)) {
        throw SweepError(Line(label, number) + " ist beschädigt: Jupiter ist weder 1 noch 0.");
    }
    return launch;
}

SweepError DamagedLine(const std::string& label, std::size_t number) {
    return SweepError(Line(label, number) + " ist beschädigt: ihre Prüfsumme stimmt nicht.");
}

// Compares speed texts byte for byte, so "13000" and "13000,0" are different launches; a match
// relies on each line using the grid's own text.
bool SameLaunch(const Launch& a, const Launch& b) { return a.SpeedText == b.SpeedText && a.JupiterOn == b.JupiterOn; }

}  // namespace

// Uses this build's version, so an identity written by another version never equals it;
// SweepJournal::Load reports that as a version difference.
std::string IdentityLine(SweepFileKind kind, const SweepSettings& settings) {
    return IdentityWith(kind, settings, RAUMSONDE_VERSION);
}

std::string ChecksummedLine(const std::string& identity, const std::string& line) {
    // Hashes the same bytes as Unchecked does when reading: the identity, a line end, then the
    // line.
    return Hex8(Crc32(identity + '\n', line)) + ' ' + line;
}

// Produces the identity, the CSV header, one checksummed line per entry and the end line counting
// them. ReadSweepFile accepts the result only when lines are exactly the shard's launches in
// ShardLaunches order, because it checks each line's launch and the count against the settings.
std::string PartFile(const SweepSettings& settings, const std::vector<std::string>& lines) {
    const std::string identity = IdentityLine(SweepFileKind::Part, settings);
    std::string file = identity + '\n' + kSweepCsvHeader + '\n';
    for (const std::string& line : lines) file += ChecksummedLine(identity, line) + '\n';
    file += std::string(kEndWord) + " launches=" + std::to_string(lines.size()) + '\n';
    return file;
}

std::string IdentityDifferences(const std::string& ours, const std::string& theirs,
                                const std::vector<std::string>& ignore) {
    // Only keys in kKeys are compared, in that order, so the kind word and any other key are not;
    // a key missing on either side counts as empty. With only max_steps differing the result reads
    // "dort max_steps=600000, hier max_steps=60000", and with no difference it is empty.
    std::map<std::string, std::string> theirValues;
    for (const auto& [key, value] : IdentityPairs(theirs)) theirValues.emplace(key, value);
    std::string there, here;
    for (const char* key : kKeys) {
        bool skipped = false;
        for (const std::string& i : ignore) skipped = skipped || i == key;
        std::string mine;
        // Ours is split again for each key, and the last occurrence of a repeated key wins; for
        // theirs, emplace keeps the first.
        for (const auto& [k, v] : IdentityPairs(ours)) {
            if (k == key) mine = v;
        }
        const auto it = theirValues.find(key);
        const std::string other = it == theirValues.end() ? "" : it->second;
        if (skipped || mine == other) continue;
        there += (there.empty() ? "" : ", ") + std::string(key) + "=" + other;
        here += (here.empty() ? "" : ", ") + std::string(key) + "=" + mine;
    }
    if (there.empty()) return {};
    return "dort " + there + ", hier " + here;
}

SweepFileRead ReadSweepFile(const std::string& label, const std::string& contents) {
    if (contents.empty())
        throw SweepError(label + " ist leer: sie ist weder ein Teil noch eine Fortsetzungsdatei eines Sweeps.");
    // firstEnd may be npos; substr then takes the whole contents as the first line.
    const std::size_t firstEnd = contents.find('\n');
    const std::string first = contents.substr(0, firstEnd);
    // The magic prefix is checked before the missing line end, so a one-line file of another kind
    // gets the "neither" message and not "cut".
    if (first.rfind(std::string(kMagic) + ' ', 0) != 0) {
        if (first == kSweepCsvHeader) {
            throw SweepError(label + " ist schon eine fertige Sweep-CSV, weder ein Teil noch eine Fortsetzungsdatei.");
        }
        throw SweepError(label + " ist weder ein Teil noch eine Fortsetzungsdatei eines Sweeps: die erste Zeile ist "
                                 "keine Kennung eines Sweeps.");
    }
    // An identity without its line end is refused here; a journal whose first line a crash cut is
    // handled by SweepJournal::Load before it calls this.
    if (firstEnd == std::string::npos) throw SweepError(label + " ist unvollständig: schon Zeile 1 ist abgeschnitten.");

    SweepFileRead read;
    const Identity id = ParseIdentity(label, first);
    read.Kind = id.Kind;
    read.Identity = first;
    read.Settings = id.Settings;
    const std::vector<Launch> launches = ShardLaunches(read.Settings);
    // One slot per launch of the shard, all empty at first; in a journal, launches it does not
    // list stay empty.
    read.Lines.assign(launches.size(), {});
    std::size_t pos = firstEnd + 1;
    std::size_t number = 2;
    // The next whole line, or false at the end or before a cut line.
    std::string text;
    // Moves pos past one whole line into text. At the end of contents it returns false with cut
    // false; when bytes remain but no line end follows, it returns false with cut true and leaves
    // pos at the start of that partial line.
    const auto next = [&](bool& cut) {
        cut = false;
        if (pos >= contents.size()) return false;
        const std::size_t end = contents.find('\n', pos);
        if (end == std::string::npos) {
            cut = true;
            return false;
        }
        text = contents.substr(pos, end - pos);
        pos = end + 1;
        return true;
    };
    bool cut = false;

    if (read.Kind == SweepFileKind::Journal) {
        // Maps each launch of the shard to its slot, so journal lines, written in the order
        // launches finish, may stand in any order.
        std::map<std::pair<std::string, bool>, std::size_t> place;
        for (std::size_t i = 0; i < launches.size(); ++i)
            place.emplace(std::pair{launches[i].SpeedText, launches[i].JupiterOn}, i);
        // The line number where each slot's launch was found; 0 means not yet, which no real line
        // has, since numbering starts at 2.
        std::vector<std::size_t> lineOf(launches.size(), 0);
        for (; next(cut); ++number) {
            const std::optional<std::string> line = Unchecked(read.Identity, text);
            // The checksum is tested before any field is parsed, so a damaged or foreign line is
            // reported as a checksum failure.
            if (!line) throw DamagedLine(label, number);
            const Launch launch = LaunchOf(label, number, *line);
            const auto it = place.find({launch.SpeedText, launch.JupiterOn});
            if (it == place.end()) {
                throw SweepError(Line(label, number) + ": der " + LaunchName(launch) +
                                 " gehört nicht zu diesem Sweep.");
            }
            if (lineOf[it->second] != 0) {
                throw SweepError(Line(label, number) + ": der " + LaunchName(launch) + " steht schon in Zeile " +
                                 std::to_string(lineOf[it->second]) + ".");
            }
            lineOf[it->second] = number;
            read.Lines[it->second] = *line;
            ++read.Done;
        }
        read.CompleteBytes = pos;
        if (cut) read.CutLineNumber = number;
        return read;
    }

    // For a part that stops early: a last line without its end is named as cut, otherwise the
    // message names what is missing after line number - 1, the last whole line.
    const auto incomplete = [&](const std::string& why) { return SweepError(label + " ist unvollständig: " + why); };
    const auto cutOrMissing = [&](const std::string& missing) {
        return incomplete(cut ? "Zeile " + std::to_string(number) + " ist abgeschnitten."
                              : "nach Zeile " + std::to_string(number - 1) + " fehlt " + missing + ".");
    };
    if (!next(cut)) throw cutOrMissing("die Kopfzeile");
    if (text != kSweepCsvHeader) throw SweepError(Line(label, number) + " ist nicht die Kopfzeile eines Sweeps.");
    ++number;
    // The end line must carry the shard's launch count, not the whole grid's.
    const std::string endLine = std::string(kEndWord) + " launches=" + std::to_string(launches.size());
    for (std::size_t k = 0; k < launches.size(); ++k, ++number) {
        if (!next(cut)) {
            throw cutOrMissing("der Rest: " + std::to_string(launches.size() - k) + " von " +
                               std::to_string(launches.size()) + " Starts und die Schlusszeile");
        }
        // A line starting with the end word before all launches are read is reported as an early
        // end, not as a checksum failure.
        if (text.rfind(kEndWord, 0) == 0) {
            throw SweepError(Line(label, number) + ": die Schlusszeile kommt nach " + std::to_string(k) + " von " +
                             std::to_string(launches.size()) + " Starts.");
        }
        const std::optional<std::string> line = Unchecked(read.Identity, text);
        if (!line) throw DamagedLine(label, number);
        const Launch launch = LaunchOf(label, number, *line);
        // A part must list its launches exactly in ShardLaunches order; a valid checksum alone
        // does not place a line.
        if (!SameLaunch(launch, launches[k])) {
            throw SweepError(Line(label, number) + ": hier steht der " + LaunchName(launch) +
                             ", an diese Stelle gehört der " + LaunchName(launches[k]) + ".");
        }
        read.Lines[k] = *line;
    }
    if (!next(cut)) throw cutOrMissing("die Schlusszeile");
    if (text != endLine) throw SweepError(Line(label, number) + " ist nicht die Schlusszeile '" + endLine + "'.");
    // Anything after the end line, even one empty line, is refused; number + 1 names the line that
    // follows it.
    if (pos != contents.size()) throw SweepError(Line(label, number + 1) + ": nach der Schlusszeile steht noch etwas.");
    // Set only after the whole part has passed, when every slot is filled.
    read.Done = launches.size();
    read.CompleteBytes = pos;
    return read;
}

std::string ReadSweepInput(const std::string& path) {
    const std::string label = "'" + path + "'";
    const auto failure = [&](int error) {
        return SweepError(label + " kann nicht gelesen werden: " + SystemErrorText(error) + ".");
    };
    // Looked at before it is opened: opening a pipe waits for a writer, and
    // opening a device may do something.
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file is read as that file.
    if (::stat(path.c_str(), &st) != 0) throw failure(errno);
    // A folder gets the system's text for EISDIR; any other non-regular file gets the fixed
    // message below.
    if (S_ISDIR(st.st_mode)) throw failure(EISDIR);
    if (!S_ISREG(st.st_mode)) {
        throw SweepError(label +
                         " ist keine gewöhnliche Datei (eine Pipe, ein Gerät oder ein Socket); gelesen werden "
                         "nur Dateien.");
    }
    const auto tooLarge = [&] {
        return SweepError(label + " ist größer als jede Datei eines Sweeps (" + std::to_string(kMaxSweepFileBytes) +
                          " Bytes).");
    };
    // Refused by size before any byte is read.
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxSweepFileBytes) throw tooLarge();
    // O_NONBLOCK keeps open from waiting if a pipe took the path's place after the stat; O_NOCTTY
    // keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw failure(errno);
    std::string contents;
    try {
        struct stat opened {};
        // The opened descriptor is checked again because the path can change between stat and
        // open; a non-regular file then fails with the EINVAL text.
        if (::fstat(fd, &opened) != 0) throw failure(errno);
        if (!S_ISREG(opened.st_mode)) throw failure(EINVAL);
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            // A read cut short by a signal is retried; a read of 0 bytes marks the end of the
            // file.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) throw failure(errno);
            if (n == 0) break;
            contents.append(buffer, static_cast<std::size_t>(n));
            // Checked while reading too, since the file can grow after the stat.
            if (contents.size() > kMaxSweepFileBytes) throw tooLarge();
        }
    } catch (...) {
        ::close(fd);
        // The descriptor is closed on any exception from the block before the exception goes on.
        throw;
    }
    ::close(fd);
    return contents;
}

}  // namespace raumsonde
