// The CSV of the runner for node, written all or none. The lines gather in
// memory during the run; only at the end are they written to a new file
// beside the target (NAME.raumsonde-XXXXXX), made durable and renamed over
// it, or written to the standard output, or in place into a device or pipe.
// The path is checked before the run, as the desktop runner checks it: links
// followed by the same rule, folders, devices and pipes, and a file created
// and removed again in the target's folder. So a signal during the run
// leaves nothing; during the commit it waits, and is then dropped as the
// process ends.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <string_view>

namespace raumsonde {

class NodeOutput {
public:
    // The standard output.
    NodeOutput() = default;
    // A file named on the command line, `kind` naming it in messages.
    // Throws OutputError when it cannot be written.
    NodeOutput(const std::string& path, const std::string& kind);
    ~NodeOutput();
    NodeOutput(const NodeOutput&) = delete;
    NodeOutput& operator=(const NodeOutput&) = delete;

    void Append(std::string_view bytes) { bytes_.append(bytes); }
    // Puts the bytes in place. Throws OutputError; nothing is left behind.
    void Commit();

private:
    enum class Way { StandardOutput, File, InPlace };
    [[noreturn]] void Fail(int error) const;
    void CommitFile();

    Way way_ = Way::StandardOutput;
    std::string path_, kind_;
    std::string target_, folder_, name_;  // the file meant, its folder and its name there
    mode_t mode_ = 0;                     // of the new file
    bool keepOwner_ = false;              // a replaced file's owner and group go to the new one
    uid_t owner_ = 0;
    gid_t group_ = 0;
    int fd_ = -1;                         // a device or pipe, open from the start
    std::string bytes_;
};

}  // namespace raumsonde
