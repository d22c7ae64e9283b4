/*
 * Connects the program's option table to Qt's command-line parser. AddOptions registers help,
 * version, each table entry and the positional files. After parsing, GivenFrom converts what the
 * parser found into a GivenOptions. AsksForPicture scans the raw argv before any parser exists.
 */
#include "options.h"

#include <QStringList>

#include <string_view>

#include "argument_bytes.h"

namespace raumsonde {

QString NameOf(Option option) { return QString::fromLatin1(Spec(option).Name); }

void AddOptions(QCommandLineParser& parser) {
    // Our own help option: Qt's would offer --help-all with Qt's options,
    // which this program does not pass on.
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Zeigt diese Hilfe an.")));
    parser.addVersionOption();
    for (const OptionSpec& o : kOptions) {
        QCommandLineOption option(QString::fromLatin1(o.Name), QString::fromUtf8(o.Description));
        // Only entries with a ValueName take a value; the rest are plain flags.
        if (o.ValueName) option.setValueName(QString::fromLatin1(o.ValueName));
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("DATEI"),
                                 QStringLiteral("Mit --merge: die zusammenzufügenden Dateien."),
                                 QStringLiteral("[DATEI...]"));
}

GivenOptions GivenFrom(const QCommandLineParser& parser) {
    GivenOptions given;
    for (const OptionSpec& o : kOptions) {
        const QString name = QString::fromLatin1(o.Name);
        if (!parser.isSet(name)) continue;
        if (o.ValueName == nullptr) {
            given.Set(o.Id);
            continue;
        }
        // A repeated option adds every occurrence.
        for (const QString& value : parser.values(name)) given.Add(o.Id, ArgumentBytes(value));
    }
    for (const QString& argument : parser.positionalArguments()) given.Positional.push_back(ArgumentBytes(argument));
    return given;
}

bool AsksForPicture(int argc, char* argv[]) {
    // Arguments after "--" are never treated as options, and only the long "--name" form is
    // matched.
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view arg = argv[i];
        for (const OptionSpec& o : kOptions) {
            if (!o.Picture) continue;
            const std::string_view name = o.Name;
            // The name must end at the argument's end or at '=': for name "foo", "--foo" and
            // "--foo=x" match, "--foobar" does not.
            if (arg.starts_with("--") && arg.substr(2).starts_with(name) &&
                (arg.size() == name.size() + 2 || arg[name.size() + 2] == '=')) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace raumsonde
