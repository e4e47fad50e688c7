// The settings file's own costs, measured inside one process:
//   savebench file FILE N
//       N times: the first read of a start (the whole file read and parsed,
//       the four keys looked up) and a save of the three settings (the file
//       read again, edited, written whole, synced, renamed, the folder synced),
//       each on a fresh store as the program makes them.
//   savebench spawn NAME N PROGRAM ARGS...
//       starts the program N times and times start to exit, whatever its exit
//       code: with no X server to reach, what loading the program costs.
// Prints "result SECTION NAME n=.. errors=.. min=.. median=.. p95=.. max=.." in ms.

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HotKeySetting.h"
#include "IniFileStore.h"
#include "PosixDisk.h"
#include "Settings.h"

namespace {

using namespace kippwerk;

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void PrintStats(const char* section, const char* name, std::vector<double> samples, int errors) {
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    if (n == 0) {
        std::printf("result %s %s n=0 errors=%d\n", section, name, errors);
        return;
    }
    const double median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    const auto rank = static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n)));
    std::printf("result %s %s n=%zu errors=%d min=%.3f median=%.3f p95=%.3f max=%.3f\n", section,
                name, n, errors, samples.front(), median,
                samples[std::max<std::size_t>(rank, 1) - 1], samples.back());
}

int File(const char* path, int runs) {
    PosixDisk disk;
    std::vector<double> reads, saves;
    int errors = 0;
    for (int run = 0; run < runs; ++run) {
        TIniFile iniFile(std::make_unique<IniFileStore>(path, disk));
        const double start = NowMs();
        TSettings settings = LoadSettings(iniFile);
        LoadHotKeySetting(iniFile);
        const double read = NowMs();
        settings.SoundEnabled = !settings.SoundEnabled;  // a change, as a click makes it
        const bool saved = SaveSettings(iniFile, settings) == WriteResult::Written;
        const double end = NowMs();
        reads.push_back(read - start);
        if (saved)
            saves.push_back(end - read);
        else
            ++errors;
    }
    PrintStats("settings-read", "kippwerk", reads, 0);
    PrintStats("settings-save", "kippwerk", saves, errors);
    return errors == 0 ? 0 : 1;
}

int Spawn(const char* name, int runs, char** program) {
    std::vector<double> samples;
    int errors = 0;
    for (int run = 0; run < runs; ++run) {
        const double start = NowMs();
        const pid_t pid = fork();
        if (pid == 0) {
            execvp(program[0], program);
            _exit(127);
        }
        int status = 0;
        if (pid < 0 || waitpid(pid, &status, 0) != pid || WEXITSTATUS(status) == 127) {
            ++errors;
            continue;
        }
        samples.push_back(NowMs() - start);
    }
    PrintStats("spawn", name, samples, errors);
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "file" && argc == 4) return File(argv[2], std::atoi(argv[3]));
    if (command == "spawn" && argc >= 5) return Spawn(argv[2], std::atoi(argv[3]), argv + 4);
    std::fputs("usage: savebench file FILE N | savebench spawn NAME N PROGRAM ARGS...\n", stderr);
    return 2;
}
