/*
 * Reads a descriptor number from an environment variable and passes it on only when it is a plain
 * decimal number and fstat reports a pipe or regular file.
 */
#include "InheritedFd.h"

#include <sys/stat.h>

#include <cstdlib>

namespace kippwerk {

int InheritedFd(const char* variable) {
    const char* text = std::getenv(variable);
    if (text == nullptr || *text == '\0') return -1;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    unsetenv(variable);
    if (*end != '\0' || value < 0 || value > 65535) return -1;
    struct stat status {};
    const int fd = static_cast<int>(value);
    if (fstat(fd, &status) != 0 || !(S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode)))
        return -1;
    return fd;
}

}  // namespace kippwerk
