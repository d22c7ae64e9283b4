/*
 * Writes a whole byte view through repeated write() calls, retrying on EINTR and reporting any
 * other failure through errno.
 */
#include "write_all.h"

#include <cerrno>
#include <unistd.h>

namespace raumsonde {

bool WriteAll(int fd, std::string_view bytes, int& error) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        if (n == 0) {
            error = EIO;
            return false;
        }
        // Only the unwritten tail is retried after a short write.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace raumsonde
